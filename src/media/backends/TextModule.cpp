/*
 * Fills the module table with a single entry, line recognition.
 */
#include "media/TextRecognizer.h"
#include "media/backends/ModuleTable.h"

namespace quavelin {

void fillModuleTable(MediaBackendTable& t) { t.recognizeLines = &TextRecognizer::recognizeLines; }

} // namespace quavelin
