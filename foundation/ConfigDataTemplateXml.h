#pragma once
// The twin of ConfigDataTemplate whose rows come from an XML table file (XmlTable): same
// statics, same rebuild rule, same lookup. The row type's InitData calls buildFromXml.
#include <memory>
#include <string>

#include "foundation/ConfigDataTemplate.h"
#include "foundation/XmlTable.h"

template <class T>
class ConfigDataTemplateXml : public ConfigDataTemplate<T> {
protected:
    // When the table must be rebuilt: reads the file that fileFor names for the current language
    // and inserts makeRow's row for each XML row (of two rows with the same key the first stays).
    // A missing, empty or malformed file leaves the table empty.
    template <class FileFor, class MakeRow>
    static void buildFromXml(FileFor fileFor, MakeRow makeRow) {
        std::string language;
        if (!ConfigDataTemplate<T>::beginRebuild(&language)) return;
        XmlTable table;
        table.parse(fileFor(language));
        for (const auto& [key, attributes] : table.queryAttributes()) {
            ConfigDataTemplate<T>::insertRow(makeRow(attributes));
        }
    }
};
