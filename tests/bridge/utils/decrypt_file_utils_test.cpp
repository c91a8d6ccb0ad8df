// The asset unscrambler behind FileUtils reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/HVDecryptFileUtils.h"
#include "engine/platform/FileUtils.h"

using engine::FileUtils;

namespace {

// Checks that scrambling and unscrambling undo each other, and that FileUtils reads unscramble
// only while a key is set. Test data is written through FileUtils and read back under different
// keys. The key belongs to one shared instance, so TearDown resets it lest later reads be
// affected.
class DecryptFileUtilsTest : public ::testing::Test {
protected:
    void TearDown() override { HVDecryptFileUtils::getInstance()->setDecryptKey(""); }

    static std::string write(const std::string& name, const std::vector<uint8_t>& data) {
        std::string path = ::testing::TempDir() + "decrypt_" + name;
        EXPECT_TRUE(FileUtils::getInstance()->writeDataToFile(data, path));
        return path;
    }
    static std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }
};

}  // namespace

TEST_F(DecryptFileUtilsTest, ReadsComeBackUnscrambledOnlyWhileSwitchedOn) {
    // Longer than the key table, so the table wraps.
    std::string plainText(700, '\0');
    for (size_t i = 0; i < plainText.size(); ++i) plainText[i] = static_cast<char>('a' + i % 26);
    std::vector<uint8_t> packed = bytes(plainText);
    HVDecryptFileUtils::encrypt(packed, "clinic key");
    // Packing adds a three-byte marker at the end: 700 bytes become 703.
    ASSERT_EQ(packed.size(), plainText.size() + 3);
    // Leaves the marker out, so the difference has to come from the scrambled bytes themselves.
    EXPECT_NE(std::string(packed.begin(), packed.end() - 3), plainText);
    const std::string scrambled = write("packed.json", packed);
    const std::string plain = write("plain.json", bytes("{\"plain\":true}"));

    FileUtils* files = FileUtils::getInstance();
    EXPECT_EQ(files->getDataFromFile(scrambled), packed);  // off: as stored

    HVDecryptFileUtils* decrypt = HVDecryptFileUtils::getInstance();
    decrypt->setDecryptKey("clinic key");
    EXPECT_TRUE(decrypt->isEnabled());
    bool ok = false;
    EXPECT_EQ(files->getStringFromFile(scrambled, &ok), plainText);
    EXPECT_TRUE(ok);
    EXPECT_EQ(files->getStringFromFile(plain), "{\"plain\":true}");  // no marker: untouched

    decrypt->setDecryptKey("another key");
    // Only the text is compared; a read with the wrong key is not expected to report failure.
    EXPECT_NE(files->getStringFromFile(scrambled), plainText);

    decrypt->setDecryptKey("");
    EXPECT_FALSE(decrypt->isEnabled());
    EXPECT_EQ(files->getDataFromFile(scrambled), packed);
}

// The marker must be complete and at the very end. Two bytes are too few and a different third
// byte does not count, while the marker alone unpacks to nothing.
TEST_F(DecryptFileUtilsTest, DecryptNeedsTheWholeMarker) {
    struct Case {
        std::vector<uint8_t> data;
        bool unscrambled;
    } cases[] = {
        {{}, false},
        {{'H', 'V'}, false},
        {{'x', 'H', 'V', 0x02}, false},
        {{'H', 'V', 0x01}, true},  // an empty file, packed
    };
    for (Case& c : cases) {
        // decrypt works in place, so each case runs on a copy and the original size stays at hand.
        std::vector<uint8_t> data = c.data;
        EXPECT_EQ(HVDecryptFileUtils::decrypt(data, "k"), c.unscrambled);
        EXPECT_EQ(data.size(), c.unscrambled ? c.data.size() - 3 : c.data.size());
    }
    std::vector<uint8_t> roundTrip = bytes("picture bytes");
    HVDecryptFileUtils::encrypt(roundTrip, "k");
    EXPECT_TRUE(HVDecryptFileUtils::decrypt(roundTrip, "k"));
    EXPECT_EQ(roundTrip, bytes("picture bytes"));
}
