#pragma once
// The common table: the settings the bridge requests need (service and advertisement ids, store
// links, mail templates), seven rows of key and value. The mail texts and the long store link
// depend on the language the table is built for.
//
// The more-games service id and the two advertisement unit ids are deployment settings: the rows
// of the optional asset file "configXml/ServiceSettings.xml" (XML_TABLE rows with the attributes
// "Key" and "Value", e.g. <Setting Key="Google:GOOGLE_ADS_ID" Value="..."/>) replace their
// built-in defaults. Other keys in that file are ignored.
#include <functional>
#include <string>

#include "foundation/ConfigDataTemplate.h"

class CommonTemplate : public ConfigDataTemplate<CommonTemplate> {
public:
    std::string key;
    std::string value;

    const std::string& rowKey() const { return key; }

    static void InitData();

    // The distribution channel's name ("HUAWEI", "HUAWEI_GAME", ...) is asked for when the Chinese
    // table is built, by default from the Java side (QXUtils::getHurvoChannel). This replaces
    // that source (for tests); an empty function restores it.
    static void setChannelSource(std::function<std::string()> source);

    static constexpr const char* kSettingsFile = "configXml/ServiceSettings.xml";
};
