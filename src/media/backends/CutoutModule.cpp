/*
 * Puts the cutout function into the table its module hands out.
 */
#include "media/SubjectCutout.h"
#include "media/backends/ModuleTable.h"

namespace quavelin {

void fillModuleTable(MediaBackendTable& t) { t.cutOut = &SubjectCutout::cutOut; }

} // namespace quavelin
