/*
 * Makes a uniquely named temporary folder and puts it on the shared file search path, then undoes
 * both on destruction.
 */
#include "support/ScratchFolder.h"

#include <unistd.h>

#include <filesystem>

#include "engine/platform/FileUtils.h"

namespace testing_support {

ScratchFolder::ScratchFolder(const std::string& prefix, const std::vector<std::string>& front) {
    static int counter = 0;
    _path = (std::filesystem::temp_directory_path() /
             (prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter)))
                .string();
    std::filesystem::create_directories(_path);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Saved before the first insertion, so the destructor restores the caller's list.
    _savedSearchPaths = files->getSearchPaths();
    for (const std::string& folder : front) files->addSearchPath(folder, true);
    files->addSearchPath(_path, true);
}

ScratchFolder::~ScratchFolder() {
    engine::FileUtils::getInstance()->setSearchPaths(_savedSearchPaths);
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(_path, ignored);
}

}  // namespace testing_support
