/*
 * Turns the rows of the sound table into placeholder tone files under a folder. The rows are first
 * folded into a map from file to length, then one WAV tone is synthesised for each distinct length
 * and encoded by running lame in a temporary folder, and last the MP3 bytes are written under the
 * file names that asked for that length. The encoding pass must finish before the writing pass,
 * which looks the bytes up by length.
 */
#include "tools/pack/PackSounds.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "foundation/SoundTemplate.h"

namespace fs = std::filesystem;

namespace pack {

namespace {

// The longer of the two lengths wins: an effect cut after 0.5 s gets 0.9 s instead of 0.5, while
// music cut after 2 s keeps its 4 s.
double lengthOf(const SoundTemplate& row) {
    double seconds = row.kind == "bgm" ? 4.0 : row.kind == "vo" ? 1.5 : 0.5;
    if (row.duration > 0) seconds = std::max(seconds, static_cast<double>(row.duration) + 0.4);
    return seconds;
}

// Low byte first, as WAV files store their numbers.
void put16(std::string& out, uint32_t v) { out += char(v & 255), out += char((v >> 8) & 255); }
void put32(std::string& out, uint32_t v) { put16(out, v & 65535), put16(out, v >> 16); }

// A 16-bit mono 22.05 kHz WAV of a sine tone with short fades at both ends.
std::string toneWav(double seconds, double hertz) {
    // Half a second gives 11025 samples, so 22050 data bytes and a RIFF size of 22086.
    const uint32_t rate = 22050, samples = static_cast<uint32_t>(seconds * rate);
    std::string wav = "RIFF";
    put32(wav, 36 + samples * 2);
    wav += "WAVEfmt ";
    put32(wav, 16), put16(wav, 1), put16(wav, 1), put32(wav, rate), put32(wav, rate * 2), put16(wav, 2), put16(wav, 16);
    wav += "data";
    put32(wav, samples * 2);
    // 441 samples, or 20 ms, ramp up from silence and back down, which avoids a click at either
    // end.
    const uint32_t fade = rate / 50;
    for (uint32_t i = 0; i < samples; ++i) {
        double gain = 0.3;
        if (i < fade) gain *= static_cast<double>(i) / fade;
        if (samples - i < fade) gain *= static_cast<double>(samples - i) / fade;
        const auto v = static_cast<int16_t>(std::lround(gain * 32767 * std::sin(6.283185307179586 * hertz * i / rate)));
        put16(wav, static_cast<uint16_t>(v));
    }
    return wav;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

std::vector<std::string> writeSounds(const fs::path& folder) {
    std::map<std::string, double> files;  // path -> seconds
    for (const SoundTemplate* row : SoundTemplate::allRows()) {
        std::stringstream list(row->files);
        // A file named by several rows takes the longest length asked for; a new entry starts at
        // 0.
        for (std::string file; std::getline(list, file, ':');)
            if (!file.empty()) files[file] = std::max(files[file], lengthOf(*row));
    }
    const fs::path work = folder / ".sound-work";
    fs::create_directories(work);
    std::map<double, std::string> encoded;  // seconds -> MP3 bytes
    for (const auto& [file, seconds] : files) {
        if (encoded.count(seconds)) continue;
        const std::string name = std::to_string(encoded.size());
        const fs::path wav = work / (name + ".wav"), mp3 = work / (name + ".mp3");
        // The pitch rises by 110 Hz with each new length: 330, 440, 550 and so on.
        std::ofstream(wav, std::ios::binary) << toneWav(seconds, 330.0 + 110.0 * static_cast<double>(encoded.size()));
        const std::string command = "lame --quiet -b 32 '" + wav.string() + "' '" + mp3.string() + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("lame failed (scripts/setup.sh installs it)");
        encoded[seconds] = readAll(mp3);
    }
    fs::remove_all(work);
    std::vector<std::string> written;
    for (const auto& [file, seconds] : files) {
        const fs::path path = folder / file;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << encoded[seconds];
        written.push_back(file);
    }
    return written;
}

}  // namespace pack
