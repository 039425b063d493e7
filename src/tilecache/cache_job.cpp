/*
 * Reads one per-user registry value, and treats a string of MAX_PATH or more characters as if none
 * were set.
 */
#include "tilecache/cache_job.h"

#include "platform/kernos/settings.h"

namespace oxar::carto {

String ReadStatusWorkspace() {
    CRegKey settings;
    String workspace;
    settings.Open(HKEY_CURRENT_USER, u"SOFTWARE\\OXAR\\Pelorin\\Settings");
    settings.QueryValue(u"ExportShapesWorkspace", workspace);
    return workspace.size() < MAX_PATH ? workspace : String();
}

}  // namespace oxar::carto
