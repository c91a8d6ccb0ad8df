/*
 * Gathers helpers for text, file names, folders, random numbers, time, angles, nodes, scenes and
 * device checks, none of which keeps state of its own here. Overloads that take C strings deal
 * with null first and then share the std::string version or the same comparison. Numbered file
 * names are built through zeroPadded, and folders through makeFolders. Folder listing and device
 * checks may ask the Java side, while scene changes end in the Director. Point arrays own their
 * Vec2 objects through raw pointers, so cloning, clearing and releasing them must be paired by the
 * caller.
 */
#include "bridge/QXUtilsHelpers.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <ctime>
#include <fstream>

#include "bridge/QXBridgeLog.h"
#include "bridge/QXJavaBridge.h"
#include "bridge/QXJavaRequests.h"
#include "engine/app/Director.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"

using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {

constexpr float kRadianToDegree = 57.29578f;
constexpr float kDegreeToRadian = 0.017453292f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// The action code getFolderFiles sends for folders it does not read directly.
constexpr int kJavaQueryFolderFiles = 28;

// Building or appending to a std::string from a null pointer is undefined, so optional texts pass
// through here first.
const char* orEmpty(const char* s) { return s ? s : ""; }

// The width is a minimum, not a limit: 7 with width 3 gives "007", while 1234 stays "1234". Widths
// below 1 are raised to 1, because "%0*d" would read a negative width as left alignment.
std::string zeroPadded(int n, int width) {
    return engine::stringFormat("%0*d", std::max(width, 1), n);
}

// Creates every missing folder of subPath below root (which exists); returns root + subPath + "/".
std::string makeFolders(std::string root, const std::string& subPath) {
    // The separator must be in place before the first folder name is appended, or the name would
    // run into the root's last folder.
    if (!root.empty() && root.back() != '/') root += '/';
    size_t start = 0;
    while (start < subPath.size()) {
        size_t end = subPath.find('/', start);
        if (end == std::string::npos) end = subPath.size();
        // Empty pieces are passed over, so root "/w" with "a//b/" gives "/w/a/b/" without doubled
        // slashes.
        if (end > start) {
            root.append(subPath, start, end - start);
            root += '/';
            // mkdir makes a single level, hence one call per piece from the top down. A folder
            // that already exists counts as success. Other failures are logged and the loop goes
            // on, so the returned path does not prove that the folder is there.
            if (::mkdir(root.c_str(), 0755) != 0 && errno != EEXIST)
                qxBridgeLog("makeFolders", "cannot create " + root);
        }
        start = end + 1;
    }
    return root;
}

}  // namespace

// ---------------------------------------------------------------- text

bool QXUtilsHelpers::replace(std::string& text, const char* from, const char* to) {
    // Replaces just the first match. An empty search text is refused, since find would match it at
    // position 0 and the replacement would be inserted there.
    if (!from || !*from) return false;
    size_t pos = text.find(from);
    if (pos == std::string::npos) return false;
    text.replace(pos, std::strlen(from), orEmpty(to));
    return true;
}

// Gives back the changed copy without telling whether anything was found; the overload above
// reports that.
std::string QXUtilsHelpers::replace(const char* text, const char* from, const char* to) {
    std::string copy = orEmpty(text);
    replace(copy, from, to);
    return copy;
}

void QXUtilsHelpers::replaceAll(std::string& text, const char* from, const char* to) {
    // An empty search text would match at every position and the loop would have no end.
    if (!from || !*from) return;
    const size_t fromLength = std::strlen(from);
    const std::string replacement = orEmpty(to);
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos)) {
        text.replace(pos, fromLength, replacement);
        // Steps over the inserted text so that it is not searched again. Without this, replacing
        // "a" with "aa" would go on forever.
        pos += replacement.size();
    }
}

std::string QXUtilsHelpers::replaceAll(const char* text, const char* from, const char* to) {
    std::string copy = orEmpty(text);
    replaceAll(copy, from, to);
    return copy;
}

// Appends the number with leading zeros: "img" with n 7 and width 3 becomes "img007".
void QXUtilsHelpers::stringAddInt(std::string& text, int n, int width) { text += zeroPadded(n, width); }

std::string QXUtilsHelpers::stringAddInt(const char* text, int n, int width) {
    std::string out = orEmpty(text);
    stringAddInt(out, n, width);
    return out;
}

// A null prefix is false, but an empty one is true for any text.
bool QXUtilsHelpers::startWith(const std::string& text, const char* prefix) {
    return prefix && text.starts_with(prefix);
}

bool QXUtilsHelpers::startWith(const char* text, const char* prefix) {
    return text && prefix && std::string_view(text).starts_with(prefix);
}

bool QXUtilsHelpers::endWith(const std::string& text, const char* suffix) {
    return suffix && text.ends_with(suffix);
}

bool QXUtilsHelpers::endWith(const char* text, const char* suffix) {
    return text && suffix && std::string_view(text).ends_with(suffix);
}

bool QXUtilsHelpers::equals(const std::string& text, const char* other) { return other && text == other; }

// Two null pointers do not count as equal; the result is false as soon as either is null.
bool QXUtilsHelpers::equals(const char* text, const char* other) {
    return text && other && std::strcmp(text, other) == 0;
}

// Appends to out without clearing it, so earlier numbers stay. For "3,14,7" the loop stores 3 and
// 14 at the two commas, and the last line stores 7.
void QXUtilsHelpers::parseIntString(const char* text, std::vector<int>& out) {
    if (!text || !*text) return;
    const std::string_view s(text);
    // The range check ends the search when the start is already past the text.
    auto findComma = [&s](size_t from) { return from < s.size() ? s.find(',', from) : std::string_view::npos; };
    size_t pieceStart = 0;
    // Each search begins one character after the start of the piece, so a piece is at least one
    // character long.
    for (size_t comma = findComma(1); comma != std::string_view::npos; comma = findComma(comma + 2)) {
        out.push_back(std::atoi(std::string(s.substr(pieceStart, comma - pieceStart)).c_str()));
        pieceStart = comma + 1;
    }
    // The last number has no comma behind it, so it is added here. After a trailing comma, as in
    // "5,", nothing is left and no extra 0 is stored.
    if (pieceStart < s.size()) out.push_back(std::atoi(std::string(s.substr(pieceStart)).c_str()));
}

// Reads text such as "{12.5,40}" into x 12.5 and y 40. When the text is null or has no comma, x
// and y keep the caller's values.
void QXUtilsHelpers::parsePositionCString(const char* text, float& x, float& y) {
    if (!text) return;
    const std::string s(text);
    size_t comma = s.find(',');
    if (comma == std::string::npos) return;
    // The opening character is skipped; y runs up to (not including) the last character.
    std::string xs = comma >= 1 ? s.substr(1, comma - 1) : std::string();
    // Keeps the length below from going negative: for "{1," y runs from 3 to 3, is empty and reads
    // as 0.
    size_t yEnd = s.size() > comma + 1 ? s.size() - 1 : comma + 1;
    std::string ys = s.substr(comma + 1, yEnd - (comma + 1));
    x = static_cast<float>(std::strtod(xs.c_str(), nullptr));
    y = static_cast<float>(std::strtod(ys.c_str(), nullptr));
}

Vec2 QXUtilsHelpers::parsePositionString(const std::string& text) {
    Vec2 p;
    // If the text cannot be split, p keeps the values it was constructed with.
    parsePositionCString(text.c_str(), p.x, p.y);
    return p;
}

// Needs exactly three whole numbers: "300|128|0" gives 255, 128, 0 after clamping. Anything else,
// such as a missing part or a letter, gives black for the whole colour.
engine::Color3B QXUtilsHelpers::parseColorString(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t bar = text.find('|', start);
        // The piece after the last bar is stored too, even when empty, so "1|2|" has three parts
        // and is turned down later by the number check.
        parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    if (parts.size() != 3) return engine::Color3B::BLACK;
    uint8_t c[3];
    for (int i = 0; i < 3; ++i) {
        const char* begin = parts[i].c_str();
        char* end = nullptr;
        long v = std::strtol(begin, &end, 10);
        // end == begin means no digits were found; a character left after the number means the
        // part is not purely a number. Both refuse the text.
        if (end == begin || *end != '\0') return engine::Color3B::BLACK;
        c[i] = static_cast<uint8_t>(std::clamp(v, 0L, 255L));
    }
    return {c[0], c[1], c[2]};
}

// Each character of separators splits on its own, and runs of them count as one: "a,,b;c" with
// ",;" gives a, b and c. No empty pieces are returned. Null or empty separators return non-empty
// text whole.
std::vector<std::string> QXUtilsHelpers::split(const std::string& text, const char* separators) {
    std::vector<std::string> out;
    const std::string seps = orEmpty(separators);
    size_t pos = text.find_first_not_of(seps);
    while (pos != std::string::npos) {
        size_t end = text.find_first_of(seps, pos);
        out.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        pos = end == std::string::npos ? end : text.find_first_not_of(seps, end);
    }
    return out;
}

// ---------------------------------------------------------------- files and names

std::string QXUtilsHelpers::getFilePath(const std::string& path) { return engine::FileUtils::folderOf(path); }

std::string QXUtilsHelpers::getFileName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads the digits directly before the last dot: "lvl/page012.png" gives 12. Without a folder
// part, a dot in the name or digits before that dot, the result is -1.
int QXUtilsHelpers::getFileNameNo(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder name, not to the file.
    if (slash == std::string::npos || dot == std::string::npos || dot < slash) return -1;
    size_t digits = dot;
    while (digits > slash + 1 && std::isdigit(static_cast<unsigned char>(path[digits - 1]))) --digits;
    if (digits == dot) return -1;
    return std::atoi(path.substr(digits, dot - digits).c_str());
}

// Removes everything from the last occurrence of suffix up to the last dot, including text between
// them: "a/pic_hd2.png" with "_hd" becomes "a/pic.png". Paths without a dot or without the suffix
// come back unchanged.
std::string QXUtilsHelpers::removeFileSuffix(const std::string& path, const char* suffix) {
    if (!suffix || !*suffix) return path;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos) return path;
    size_t at = path.rfind(suffix);
    // An occurrence at or after the dot lies in the extension, which must stay.
    if (at == std::string::npos || at >= dot) return path;
    size_t slash = path.rfind('/');
    // A match before the last slash is in a folder name; erasing from there would cut across
    // folders.
    if (slash != std::string::npos && at < slash) return path;
    std::string out = path;
    out.erase(at, dot - at);
    return out;
}

// Clears an earlier part1 and what follows it before inserting, so repeated calls do not pile up:
// "pic_hd2.png" with "_hd" and "3" becomes "pic_hd3.png". A name without a dot comes back without
// the suffix.
std::string QXUtilsHelpers::addFileSuffix(const std::string& path, const char* part1, const char* part2) {
    std::string out = removeFileSuffix(path, part1);
    size_t dot = out.rfind('.');
    if (dot == std::string::npos) return out;
    out.insert(dot, std::string(orEmpty(part1)) + orEmpty(part2));
    return out;
}

std::string QXUtilsHelpers::createFileName(const char* prefix, int number, int digits, const char* extension) {
    return std::string(orEmpty(prefix)) + zeroPadded(number, digits) + (extension ? extension : ".png");
}

// Both numbers share one width: prefix "a" with 1, 12 and 3 digits gives "a001-012.png".
std::string QXUtilsHelpers::createFileNameSuffix(const char* prefix, int a, int b, int digits) {
    return std::string(orEmpty(prefix)) + zeroPadded(a, digits) + "-" + zeroPadded(b, digits) + ".png";
}

std::vector<std::string> QXUtilsHelpers::createFileList(const char* prefix, int count, int start, int digits) {
    std::vector<std::string> names;
    // A negative count would turn into a huge size_t, so it is raised to 0 here; the loop then
    // adds no names.
    names.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) names.push_back(createFileName(prefix, start + i, digits));
    return names;
}

bool QXUtilsHelpers::fileExists(const std::string& path) { return engine::FileUtils::getInstance()->isFileExist(path); }

bool QXUtilsHelpers::copyFile(const std::string& from, const std::string& to) {
    // The source is opened first, so a source that cannot be opened leaves the target untouched.
    // Opening the target empties it.
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << in.rdbuf();
    // Flushing pushes the buffered bytes out, so a failed write shows in the result instead of
    // being lost when the stream closes.
    return static_cast<bool>(out.flush());
}

bool QXUtilsHelpers::deleteFile(const std::string& path) { return engine::FileUtils::getInstance()->removeFile(path); }

std::string QXUtilsHelpers::getWritableFolderPath(const std::string& subPath) {
    return makeFolders(engine::FileUtils::getInstance()->getWritablePath(), subPath);
}

// Uses the same root as getWritableFolderPath, so the same subPath names the same folder in both.
std::string QXUtilsHelpers::getCachesFolderPath(const std::string& subPath) {
    return makeFolders(engine::FileUtils::getInstance()->getWritablePath(), subPath);
}

// Appends bare file names, without the folder, to whatever result already holds. Folders below
// "/data/data/" are read directly; others are listed by the Java side.
void QXUtilsHelpers::getFolderFiles(const std::string& folder, std::vector<std::string>& result, const char* extension,
                                    int sort) {
    const char* ext = orEmpty(extension);
    // Marks where the new names begin, so that sorting leaves the caller's earlier entries alone.
    // It is an index because push_back can move the storage and make an iterator invalid.
    const size_t firstNew = result.size();
    if (folder.starts_with("/data/data/")) {
        if (DIR* dir = ::opendir(folder.c_str())) {
            std::string base = folder.ends_with('/') ? folder : folder + "/";
            while (dirent* entry = ::readdir(dir)) {
                std::string name = entry->d_name;
                // The leading-dot test also drops "." and "..". An empty extension lets the
                // remaining names through.
                if (name.empty() || name[0] == '.' || !name.ends_with(ext)) continue;
                struct stat st {};
                // Just confirmed folders are left out; a name whose stat fails is still listed.
                if (::stat((base + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
                result.push_back(name);
            }
            ::closedir(dir);
        }
    } else {
        std::string answer = QXJavaBridge::callaction_retstr(kJavaQueryFolderFiles, (folder + "|" + ext).c_str());
        size_t start = 0;
        // A name counts when a bar ends it, so "a.png|b.png|" gives two names and text after the
        // last bar is ignored. Empty names are skipped.
        for (size_t bar = answer.find('|'); bar != std::string::npos; bar = answer.find('|', start)) {
            if (bar > start) result.push_back(answer.substr(start, bar - start));
            start = bar + 1;
        }
    }
    auto first = result.begin() + static_cast<std::ptrdiff_t>(firstNew);
    // Other sort values keep the order in which the names arrived; readdir promises no particular
    // order.
    if (sort == 1) std::sort(first, result.end());
    if (sort == 2) std::reverse(first, result.end());  // the listed order, backwards
}

// ---------------------------------------------------------------- numbers, time and angles

void QXUtilsHelpers::randomize() { engine::Random::seed(static_cast<long>(engine::Clock::nowMs() / 1000)); }

int QXUtilsHelpers::randomInt(int n) {
    // The remainder by zero is undefined, so n 0 is answered before it.
    if (n == 0) return 0;
    return static_cast<int>(engine::Random::next31() % n);
}

int64_t QXUtilsHelpers::millisecond() { return engine::Clock::nowMs(); }

// Formats the current time in the device's time zone. The text must fit the 32-byte buffer;
// strftime returns 0 when it does not, which would give an empty string.
static std::string localTime(const char* format) {
    std::time_t seconds = static_cast<std::time_t>(engine::Clock::nowMs() / 1000);
    std::tm tm {};
    localtime_r(&seconds, &tm);
    char buffer[32];
    size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
    return std::string(buffer, n);
}

std::string QXUtilsHelpers::getSystemYMDHMS() { return localTime("%Y%m%d%H%M%S"); }
std::string QXUtilsHelpers::getSystemYMD() { return localTime("%Y%m%d"); }

float QXUtilsHelpers::radianToDegree(float radians) { return radians * kRadianToDegree; }
float QXUtilsHelpers::degreeToRadian(float degrees) { return degrees * kDegreeToRadian; }

// The angle of the line from b to a, between -pi/2 and pi/2. Opposite directions give the same
// value, because dy / dx loses the signs. Neither pointer may be null.
float QXUtilsHelpers::twoPointRadian(const Vec2* a, const Vec2* b) {
    float dx = a->x - b->x, dy = a->y - b->y;
    // The division runs only when dx is not zero; vertical and level lines have fixed answers
    // below.
    if (dx != 0 && dy != 0) return std::atan(dy / dx);
    if (dx != 0) return 0;
    if (dy != 0) return kHalfPi;
    return 0;
}

// Uses the signs of dx and dy to restore the direction twoPointRadian loses, giving an angle from
// 0 up to 2 pi. From b (0,0) to a (-1,1) the base is -pi/4, and adding pi gives 3 pi/4.
float QXUtilsHelpers::twoPointRadianNormal(const Vec2* a, const Vec2* b) {
    float dx = a->x - b->x, dy = a->y - b->y;
    float base = twoPointRadian(a, b);
    // To the right and downwards the base is negative, so a full turn makes it positive: (1,-1)
    // goes from -pi/4 to 7 pi/4.
    if (dx > 0) return (dy > 0 || base >= 0) ? base : base + kTwoPi;
    // Straight up keeps pi/2. Straight down has the same base and becomes 3 pi/2 by the added half
    // turn.
    return (dy > 0 && base >= 0) ? base : base + kPi;
}

float QXUtilsHelpers::twoPointDegreeNormal(const Vec2* a, const Vec2* b) {
    return radianToDegree(twoPointRadianNormal(a, b));
}

// The smaller angle between two directions, without a sign, for inputs within one turn of each
// other: 10 and 350 differ by -340, which becomes 20, and 350 and 10 also give 20.
float QXUtilsHelpers::subDegree(float a, float b) {
    float d = a - b;
    if (d < -180) return d + 360;
    if (d < 0) return -d;
    if (d > 180) return 360 - d;
    return d;
}

// ---------------------------------------------------------------- nodes and geometry

Rect QXUtilsHelpers::calculateAABBInWorld(const Node* node) {
    if (!node) return Rect::ZERO;
    Rect box = node->getBoundingBox();
    const Node* parent = node->getParent();
    // The bounding box is already in the parent's space, so the parent's transform is applied; the
    // node's own would count its position and scale twice.
    return parent ? parent->getNodeToWorldAffineTransform().apply(box) : box;
}

// The list must end with a null pointer, which stops the va_arg loop. A null first node gives an
// empty rectangle and the others are not read.
Rect QXUtilsHelpers::combineAABBInWorld(const Node* first, ...) {
    if (!first) return Rect::ZERO;
    Rect box = calculateAABBInWorld(first);
    va_list args;
    va_start(args, first);
    while (const Node* node = va_arg(args, const Node*)) box.merge(calculateAABBInWorld(node));
    va_end(args);
    return box;
}

// Keeps the centre in place: a 100 by 50 rectangle at (0,0) scaled by 2 becomes 200 by 100 at
// (-50,-25).
Rect QXUtilsHelpers::zoomRect(const Rect& rect, float scale) {
    float w = rect.size.width * scale, h = rect.size.height * scale;
    return {rect.getMidX() - w / 2, rect.getMidY() - h / 2, w, h};
}

// Multiplies the scales from the node up to the root, so 2 inside a parent of 0.5 gives 1.
// Rotation is not taken into account, and a null node gives (1,1).
Vec2 QXUtilsHelpers::getNodeToWorldScale(const Node* node) {
    Vec2 scale(1, 1);
    for (; node; node = node->getParent()) {
        scale.x *= node->getScaleX();
        scale.y *= node->getScaleY();
    }
    return scale;
}

// Adds the rotations up to the root without bringing the sum back into one turn.
float QXUtilsHelpers::getNodeToWorldRotation(const Node* node) {
    float rotation = 0;
    for (; node; node = node->getParent()) rotation += node->getRotationSkewX();
    return rotation;
}

Vec2 QXUtilsHelpers::getNodeToWorldRotationXY(const Node* node) {
    Vec2 rotation;
    for (; node; node = node->getParent()) {
        rotation.x += node->getRotationSkewX();
        rotation.y += node->getRotationSkewY();
    }
    return rotation;
}

// Changes the anchor without moving the node on screen. Going through the full transform also
// covers rotation and skew, which setNodeAnchorPoint leaves out.
void QXUtilsHelpers::setNodeAnchorPoint2(Node* node, const Vec2& anchor) {
    if (!node) return;
    if (!node->isIgnoreAnchorPointForPosition()) {
        const engine::Size& size = node->getContentSize();
        // Where the new anchor shows now, in the parent's space: the node's own transform.
        Vec2 inNode(size.width * anchor.x, size.height * anchor.y);
        // The position must be set while the old anchor still applies, because the transform is
        // built from it.
        node->setPosition(node->getNodeToParentAffineTransform().apply(inNode));
    }
    node->setAnchorPoint(anchor);
}

void QXUtilsHelpers::setNodeAnchorPoint(Node* node, const Vec2& anchor) {
    if (!node) return;
    if (!node->isIgnoreAnchorPointForPosition()) {
        const engine::Size& size = node->getContentSize();
        const Vec2& old = node->getAnchorPoint();
        Vec2 p = node->getPosition();
        // Moves the position by the anchor's shift in scaled size: width 100, scale 2 and an
        // anchor going from 0 to 0.5 add 100. This is exact for a node that is not rotated or
        // skewed.
        p.x += (anchor.x - old.x) * size.width * node->getScaleX();
        p.y += (anchor.y - old.y) * size.height * node->getScaleY();
        node->setPosition(p);
    }
    node->setAnchorPoint(anchor);
}

// Looks at the direct children first and then goes down into each in turn, so a near match wins
// over a deeper one. The node itself is not tested.
Node* QXUtilsHelpers::findChildByTag(Node* node, int tag) {
    if (!node) return nullptr;
    if (Node* direct = node->getChildByTag(tag)) return direct;
    for (Node* child : node->getChildren())
        if (Node* found = findChildByTag(child, tag)) return found;
    return nullptr;
}

// Tests each child and then everything below it before the next sibling, so a deep match under an
// early child comes before a later direct child.
Node* QXUtilsHelpers::findChildByNameStartWith(Node* node, const char* prefix) {
    if (!node || !prefix) return nullptr;
    for (Node* child : node->getChildren()) {
        if (child->getName().starts_with(prefix)) return child;
        if (Node* found = findChildByNameStartWith(child, prefix)) return found;
    }
    return nullptr;
}

// True when the node and its ancestors are visible. It does not tell whether the node lies within
// the screen.
bool QXUtilsHelpers::isVisibleInParent(const Node* node) {
    if (!node) return false;
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// Deletes the points as well as emptying the vector, so they must come from new and have no other
// owner.
void QXUtilsHelpers::clearCcpArray(std::vector<Vec2*>& points) {
    for (Vec2* p : points) delete p;
    points.clear();
}

// Also deletes the vector itself, which must have been made with new, as cloneCcpArray does.
void QXUtilsHelpers::releaseCcpArray(std::vector<Vec2*>* points) {
    if (!points) return;
    clearCcpArray(*points);
    delete points;
}

std::vector<Vec2*>* QXUtilsHelpers::cloneCcpArray(const std::vector<Vec2*>& points) {
    auto* copy = new std::vector<Vec2*>();
    copy->reserve(points.size());
    // Each point is copied, so the two arrays can be freed independently. A null entry becomes a
    // default Vec2, which keeps the indexes aligned.
    for (const Vec2* p : points) copy->push_back(new Vec2(p ? *p : Vec2()));
    return copy;
}

// ---------------------------------------------------------------- scenes and effects

void QXUtilsHelpers::showScene(engine::Scene* scene, float fadeSeconds) {
    if (!scene) {
        qxBridgeLog("showScene", "no scene");
        return;
    }
    if (fadeSeconds == 0) {
        showScene(scene);
        return;
    }
    // The fade wraps the target scene, and the overload below then hands the wrapper to the
    // Director in its place.
    engine::Scene* fade = engine::TransitionFade::create(fadeSeconds, scene);
    if (!fade) {
        qxBridgeLog("showScene", "the scene is already running");
        return;
    }
    showScene(fade);
}

void QXUtilsHelpers::showScene(engine::Scene* sceneOrTransition) {
    if (!sceneOrTransition) {
        qxBridgeLog("showScene", "no scene");
        return;
    }
    engine::Director::getInstance()->replaceScene(sceneOrTransition);
}

engine::ParticleSystemQuad* QXUtilsHelpers::playParticle(const char* file, Node* node) {
    // Passing the null node on keeps the logging in one place, and returning here avoids reading
    // its size.
    if (!node) return playParticle(file, node, Vec2::ZERO);  // refused there
    const engine::Size& size = node->getContentSize();
    return playParticle(file, node, Vec2(size.width / 2, size.height / 2));
}

engine::ParticleSystemQuad* QXUtilsHelpers::playParticle(const char* file, Node* node, const Vec2& at) {
    if (!node || !file || !*file) {
        qxBridgeLog("playParticle", "no node or no file");
        return nullptr;
    }
    engine::ParticleSystemQuad* particle = engine::ParticleSystemQuad::create(file);
    if (!particle) return nullptr;  // the particle system logged why
    particle->setPosition(at);
    // The effect takes itself off the node when it ends, so a caller that keeps the returned
    // pointer must not count on it after that.
    particle->setAutoRemoveOnFinish(true);
    node->addChild(particle);
    return particle;
}

// ---------------------------------------------------------------- Java side

void QXUtilsHelpers::openPlumtale(const char* address) {
    // A null or empty address opens kMakerPageAddress instead.
    QXJavaRequests::openURL(address && *address ? address : kMakerPageAddress);
}

// ---------------------------------------------------------------- device-type comparisons

bool QXUtilsHelpers::isIPhone5() { return QXJavaRequests::getDeviceType().starts_with("iPhone5,"); }

bool QXUtilsHelpers::isLowPerformanceDevice() { return isIosLowPerformanceDevice(); }

bool QXUtilsHelpers::isIosLowPerformanceDevice() { return isIosLowPerformanceDevice(QXJavaRequests::getDeviceType()); }

// Compares against fixed prefixes, so an unknown or empty type is not low performance. The comma
// in each matters: "iPhone10,3" would match "iPhone1" without it.
bool QXUtilsHelpers::isIosLowPerformanceDevice(const std::string& deviceType) {
    static constexpr const char* kLowPerformance[] = {"iPhone1,", "iPhone2,", "iPhone3,", "iPhone4,", "iPod1,",
                                                      "iPod2,",   "iPod3,",   "iPod4,",   "iPod5,",   "iPad1,",
                                                      "iPad2,"};
    for (const char* prefix : kLowPerformance)
        if (deviceType.starts_with(prefix)) return true;
    return false;
}

bool QXUtilsHelpers::isIosLowPerformanceDevice(const char* deviceType) {
    return deviceType && isIosLowPerformanceDevice(std::string(deviceType));
}
