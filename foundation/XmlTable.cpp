#include "foundation/XmlTable.h"

#include <tinyxml2.h>

#include <climits>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

std::string XmlTableAttributes::convertToString(const std::string& name) const {
    auto it = find(name);
    return it == end() ? std::string() : it->second;
}

int XmlTableAttributes::convertToInt(const std::string& name) const {
    auto it = find(name);
    if (it == end() || it->second.empty()) return 0;
    long value = std::strtol(it->second.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

float XmlTableAttributes::convertToFloat(const std::string& name) const {
    auto it = find(name);
    if (it == end() || it->second.empty()) return 0.0f;
    return std::strtof(it->second.c_str(), nullptr);
}

bool XmlTableAttributes::convertToBool(const std::string& name) const {
    if (convertToInt(name) != 0) return true;
    auto it = find(name);
    return it != end() && it->second == "true";
}

void XmlTable::parse(const std::string& file) { parseText(engine::FileUtils::getInstance()->getStringFromFile(file), file); }

void XmlTable::parseText(std::string_view data, const std::string& file) {
    if (data.empty()) return;

    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(data.data(), data.size()) != tinyxml2::XML_SUCCESS) {
        engine::logFormat(engine::LogPriority::Debug, "QXUtils", "%s: %s: %s", __func__, file.c_str(), doc.ErrorStr());
        return;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement("XML_TABLE");
    if (!root) {
        engine::logFormat(engine::LogPriority::Debug, "QXUtils", "%s: %s: no XML_TABLE root", __func__, file.c_str());
        return;
    }
    for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        const tinyxml2::XMLAttribute* first = element->FirstAttribute();
        if (!first) continue;
        XmlTableAttributes row;
        for (const tinyxml2::XMLAttribute* a = first; a; a = a->Next()) row.emplace(a->Name(), a->Value());
        _rows.emplace(first->Value(), std::move(row));
    }
}

const XmlTableAttributes* XmlTable::queryAttribute(const std::string& key) const {
    auto it = _rows.find(key);
    return it == _rows.end() ? nullptr : &it->second;
}
