#pragma once
// One row of the message table: the texts shown to the player, by key (a page or topic, a colon
// and a name: "popup:heart", "p023:month3"), read from the XML file of the current language.
// Rows are copied by value by the screens that keep them.
#include <memory>
#include <string>

#include "foundation/ConfigDataTemplateXml.h"

class MessageTemplate : public ConfigDataTemplateXml<MessageTemplate> {
public:
    std::string Key;
    std::string Text;

    const std::string& rowKey() const { return Key; }

    // (Re)builds the rows from fileForLanguage of the current language when it changed.
    static void InitData();

    // "configXml/MessageTemplate_Chinese.xml", "..._French.xml" and "..._Korean.xml" for those
    // language names, "configXml/MessageTemplate.xml" for every other.
    static std::string fileForLanguage(const std::string& languageName);

    // The text of a key, or the empty text when the table has no such key.
    static std::string textOf(const std::string& key);
};
