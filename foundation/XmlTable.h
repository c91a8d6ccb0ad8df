#pragma once
// Reader of an XML table file: the root element "XML_TABLE" holds one element per row, whatever
// the element's name; the row's fields are its attributes, and its key is the value of its first
// attribute.
//
//   <XML_TABLE>
//       <Row Key="popup:heart" Text="..."/>
//   </XML_TABLE>
#include <map>
#include <string>
#include <string_view>

// One row: attribute name -> attribute value.
class XmlTableAttributes : public std::map<std::string, std::string> {
public:
    // The value, or the empty text when the row has no such attribute.
    std::string convertToString(const std::string& name) const;
    // 0 for an empty or missing value, otherwise the value's leading decimal integer.
    int convertToInt(const std::string& name) const;
    // 0 for an empty or missing value, otherwise the value read as a decimal number.
    float convertToFloat(const std::string& name) const;
    // True when convertToInt is not 0, otherwise true exactly when the value is "true".
    bool convertToBool(const std::string& name) const;
};

class XmlTable {
public:
    using Rows = std::map<std::string, XmlTableAttributes>;

    XmlTable() = default;
    virtual ~XmlTable() = default;

    // Reads the file (through the engine's file utilities) into rows. A missing or empty file, a
    // document that does not parse or has no "XML_TABLE" root leaves the table empty. Rows keep
    // the first of two attributes of the same name; of two rows with the same key the first
    // stays; an element without attributes has no key and is skipped.
    void parse(const std::string& file);
    // The same, from the text of a table file already in memory; `source` names it in log lines.
    void parseText(std::string_view text, const std::string& source = "text");

    const Rows& queryAttributes() const { return _rows; }
    // The row of that key, or null.
    const XmlTableAttributes* queryAttribute(const std::string& key) const;

private:
    Rows _rows;
};
