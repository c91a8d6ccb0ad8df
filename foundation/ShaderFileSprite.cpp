/*
 * Reads shader sources from asset files, keeps each text for the run and links it into a program
 * when no program of that name is cached yet.
 */
#include "foundation/ShaderFileSprite.h"

#include <map>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace {

// File texts by path, read once (the program cache keeps what was linked from them).
const std::string& sourceOf(const std::string& file) {
    static std::map<std::string, std::string> sources;
    auto found = sources.find(file);
    if (found != sources.end()) return found->second;
    bool ok = false;
    std::string text = engine::FileUtils::getInstance()->getStringFromFile(file, &ok);
    if (!ok) {
        engine::logFormat(engine::LogPriority::Debug, "QXUtils", "%s: shader file %s not found", "programFromFile",
                          file.c_str());
        // A failed read is not stored under its path, so the next request for it tries the file
        // again.
        return sources[std::string()];
    }
    return sources.emplace(file, std::move(text)).first->second;
}

}  // namespace

engine::GLProgram* ShaderFileSprite::programFromFile(const char* name, const char* file) {
    if (engine::GLProgram* cached = getShader(name)) return cached;
    const std::string& source = sourceOf(file);
    return source.empty() ? nullptr : addShader(name, source.c_str());
}

// The pointer stays valid because map entries do not move and the map lives for the whole run.
const char* ShaderFileSprite::getShaderFrag() const { return sourceOf(getShaderFile()).c_str(); }
