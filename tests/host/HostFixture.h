#pragma once
// Runs the build's host launcher (qx.host.HostMain on the real java launcher with this build's
// library) in a scratch folder, as the main job does, and keeps what it printed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace host_testing {

namespace fs = std::filesystem;

struct HostRun {
    int status = -1;
    std::string output;
};

class HostEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() / ("clinic_host_" + std::to_string(::getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }

    fs::path write(const std::string& name, const std::string& text) {
        fs::path p = _dir / name;
        std::ofstream(p) << text;
        return p;
    }

    HostRun host(const std::string& arguments) {
        std::string command = std::string("'") + CLINIC_HOST_LAUNCHER + "' --writable '" +
                              (_dir / "writable").string() + "' --out '" + (_dir / "out").string() + "' " +
                              arguments + " 2>&1";
        HostRun run;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return run;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
        int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    std::string readFile(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path _dir;
};

}  // namespace host_testing
