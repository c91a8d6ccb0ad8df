// The preloader's scanners: what a layout of either format, and a skeleton atlas, name. They run
// on the worker threads and touch only the file utilities and their own documents.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "bridge/QXUtilsHelpers.h"
#include "engine/base/Log.h"
#include "engine/data/Json.h"
#include "engine/platform/FileUtils.h"
#include "toolkit/QXLayerJson.h"
#include "toolkit/QXLayerJson1x.h"
#include "toolkit/QXLayerJson2x.h"
#include "toolkit/QXLayerJsonPreload.h"

using namespace engine;

namespace {

constexpr const char* kLogTag = "QXLayerJsonPreload";

// The first `from` replaced by `to`; the path unchanged when it has none.
std::string replaceFirst(std::string path, const char* from, const char* to) {
    QXUtilsHelpers::replace(path, from, to);
    return path;
}

// A file-data member's path ("Path" in the newer format, "path" in the older; names match in
// any case), or null when the object or its path is absent or empty.
const char* filePath(const Json* object, const char* member) {
    const char* path = Json_getString(Json_getItem(object, member), "Path", nullptr);
    return path && *path ? path : nullptr;
}

void addImage(PreloadJsonResourceInfo& info, const char* path) {
    if (path) info.addImage(path);
}

void addImage(PreloadJsonResourceInfo& info, const char* path, const char* extension) {
    if (path) info.addImage(replaceFirst(path, extension, ".png"));
}

// A skeleton: its atlas pages as pictures, and the pair to build once they are cached.
void addSkeleton(PreloadJsonResourceInfo& info, const std::string& jsonPath, const std::string& atlasPath) {
    QXLayerJsonPreload::parseAtlasFile(atlasPath, info);
    info.skeletons.emplace(jsonPath, atlasPath);
}

// Children, pushed so that the walk below stays depth-first in file order; an explicit stack
// keeps a deeply nested (or malformed) file off the end of a worker's stack.
void pushChildren(std::vector<const Json*>& stack, const Json* children) {
    if (!children) return;
    const size_t mark = stack.size();
    for (const Json* child = children->child; child; child = child->next)
        if (child->type == JsonType::Object) stack.push_back(child);
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
}

// ---------------------------------------------------------------- newer format

void scanNewerFormat(const Json* root, PreloadJsonResourceInfo& info) {
    const Json* content = Json_getItem(Json_getItem(root, "Content"), "Content");
    std::vector<const Json*> stack;
    if (const Json* objectData = Json_getItem(content, "ObjectData")) stack.push_back(objectData);
    while (!stack.empty()) {
        const Json* node = stack.back();
        stack.pop_back();
        const JsonNodeType kind = QXLayerJson2x::getJsonNodeType(Json_getString(node, "ctype", nullptr));
        if ((kind == JsonNodeTypeSprite || kind == JsonNodeTypeSpine) &&
            (QXLayerJson::Json_getBool(node, "EditorOnly", false) || QXLayerJson::Json_getBool(node, "LayoutOnly", false)))
            continue;  // with its whole subtree
        switch (kind) {
        case JsonNodeTypeLayer:
        case JsonNodeTypeSprite:
        case JsonNodeTypeImageView:
            addImage(info, filePath(node, "FileData"));
            break;
        case JsonNodeTypeButton:
            addImage(info, filePath(node, "NormalFileData"));
            addImage(info, filePath(node, "PressedFileData"));
            addImage(info, filePath(node, "DisabledFileData"));
            break;
        case JsonNodeTypeSpine:
            if (const char* json = filePath(node, "JsonFile")) addSkeleton(info, json, replaceFirst(json, ".json", ".atlas"));
            break;
        case JsonNodeTypeBMFont:
            addImage(info, filePath(node, "LabelBMFontFile_CNB"), ".fnt");
            break;
        case JsonNodeTypeLayerJson:
            if (const char* nested = filePath(node, "FileData")) info.nestedLayouts.insert(nested);
            break;
        default:
            break;
        }
        pushChildren(stack, Json_getItem(node, "Children"));
    }

    // Image key frames of the timeline.
    const Json* timelines = Json_getItem(Json_getItem(content, "Animation"), "Timelines");
    for (const Json* timeline = timelines ? timelines->child : nullptr; timeline; timeline = timeline->next) {
        const char* property = Json_getString(timeline, "Property", nullptr);
        if (!property || std::strcmp(property, "FileData") != 0) continue;
        const Json* frames = Json_getItem(timeline, "Frames");
        for (const Json* frame = frames ? frames->child : nullptr; frame; frame = frame->next)
            addImage(info, filePath(frame, "TextureFile"));
    }
}

// ---------------------------------------------------------------- older format

void scanOlderFormat(const Json* root, const std::string& file, PreloadJsonResourceInfo& info) {
    // Listed sprite-frame atlases: their pictures load here, and node images are frame names.
    const Json* textures = Json_getItem(root, "textures");
    const Json* pictures = Json_getItem(root, "texturesPng");
    const int count = textures ? textures->size : 0;
    const bool spriteFrameMode = count > 0 && pictures && pictures->size == count;
    if (spriteFrameMode) {
        const std::string folder = QXUtilsHelpers::getFilePath(file);
        for (const Json* png = pictures->child; png; png = png->next)
            if (png->type == JsonType::String) info.addImage(folder + png->valueString);
    }

    std::vector<const Json*> stack;
    if (const Json* widgetTree = Json_getItem(root, "widgetTree")) stack.push_back(widgetTree);
    while (!stack.empty()) {
        const Json* widget = stack.back();
        stack.pop_back();
        const JsonNodeType kind = QXLayerJson1x::getJsonNodeType(Json_getString(widget, "classname", nullptr));
        const Json* options = Json_getItem(widget, "options");
        if (kind == JsonNodeTypeSpine) {
            const char* property = Json_getString(options, "customProperty", nullptr);
            if (JsonPtr custom{property ? Json_create(property) : nullptr}) {
                const char* json = Json_getString(custom.get(), "JsonFile", nullptr);
                const char* atlas = Json_getString(custom.get(), "AtlasFile", nullptr);
                if (json && atlas) addSkeleton(info, json, atlas);
            }
        } else if (!spriteFrameMode) {
            switch (kind) {
            case JsonNodeTypeSprite:
                addImage(info, filePath(options, "fileNameData"));
                break;
            case JsonNodeTypeBMFont:
                addImage(info, filePath(options, "fileNameData"), ".fnt");
                break;
            case JsonNodeTypeButton:
                addImage(info, filePath(options, "normalData"));
                addImage(info, filePath(options, "pressedData"));
                addImage(info, filePath(options, "disabledData"));
                break;
            default:
                break;
            }
        }
        pushChildren(stack, Json_getItem(widget, "children"));
    }
}

}  // namespace

// ---------------------------------------------------------------- entry points

bool QXLayerJsonPreload::parseLayoutFile(const std::string& file, PreloadJsonResourceInfo& info) {
    Json* root = QXLayerJson::readJsonFromFile(file);
    if (!root) {
        // Completes as empty: the loading screen's counts stay balanced.
        logFormat(LogPriority::Warn, kLogTag, "layout %s %s; nothing to preload", file.c_str(),
                  FileUtils::getInstance()->isFileExist(file) ? "is not JSON" : "not found");
        return false;
    }
    if (QXLayerJson::isJson1x(root))
        scanOlderFormat(root, file, info);
    else
        scanNewerFormat(root, info);
    QXLayerJson::disposeJson(root);
    return true;
}

bool QXLayerJsonPreload::parseAtlasFile(const std::string& atlasFile, PreloadJsonResourceInfo& info) {
    const std::string text = FileUtils::getInstance()->getStringFromFile(atlasFile);
    const std::string folder = QXUtilsHelpers::getFilePath(atlasFile);
    // A page picture is a non-empty line right after an empty one. The first line has no line
    // before it, and a last line without its "\n" is not complete, so neither is a page.
    bool previousEmpty = false;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && previousEmpty) info.addImage(folder + std::string(line));
        previousEmpty = line.empty();
    }
    return true;
}
