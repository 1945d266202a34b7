// Every module's entry point: the table of the calls it holds.

#include "media/backends/ModuleTable.h"

extern "C" __attribute__((visibility("default"))) const quavelin::MediaBackendTable* quavelin_media_backends(std::uint32_t version)
{
    static const quavelin::MediaBackendTable table = [] {
        quavelin::MediaBackendTable t;
        quavelin::fillModuleTable(t);
        return t;
    }();
    return version == quavelin::MediaBackendTable::currentVersion ? &table : nullptr;
}
