/*
 * Fills the message table from the XML file that matches the language and looks texts up by key;
 * during static initialisation it also hands textOf to the notification bridge, so reminders take
 * their wording from the same rows.
 */
#include "foundation/MessageTemplate.h"

#include "bridge/HVLocalNotification.h"

namespace {

// The reminders the bridge schedules draw their texts from this table.
[[maybe_unused]] const bool kRemindersReadThisTable = (HVLocalNotification::setTextSource(&MessageTemplate::textOf), true);

}  // namespace

void MessageTemplate::InitData() {
    buildFromXml(&MessageTemplate::fileForLanguage, [](const XmlTableAttributes& attributes) {
        auto row = std::make_unique<MessageTemplate>();
        row->Key = attributes.convertToString("Key");
        row->Text = attributes.convertToString("Text");
        return row;
    });
}

std::string MessageTemplate::fileForLanguage(const std::string& languageName) {
    if (languageName == "Chinese") return "configXml/MessageTemplate_Chinese.xml";
    if (languageName == "French") return "configXml/MessageTemplate_French.xml";
    if (languageName == "Korean") return "configXml/MessageTemplate_Korean.xml";
    return "configXml/MessageTemplate.xml";
}

// Returns a copy, so the caller's text stays valid when the rows are rebuilt.
std::string MessageTemplate::textOf(const std::string& key) {
    const MessageTemplate* row = Tem(key);
    return row ? row->Text : std::string();
}
