/*
 * Joins the parts into one warning for logMessage(): "bone", "arm" and "hero" give: missing asset:
 * bone "arm" in hero.
 */
#include "engine/base/MissingAsset.h"

#include <string>

#include "engine/base/Log.h"

namespace engine {

void reportMissingAsset(std::string_view what, std::string_view name, std::string_view where) {
    std::string line = kMissingAssetPrefix;
    line.append(what).append(" \"").append(name).append("\"");
    if (!where.empty()) line.append(" in ").append(where);
    logMessage(LogPriority::Warn, kMissingAssetTag, line);
}

}  // namespace engine
