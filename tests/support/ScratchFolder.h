#pragma once
// A fresh folder in the temporary directory for one test, put in front of the search path with the
// folders it is given (the app's assets, a fixture folder): files written there are found by
// name. When it goes, the search path is given back and the folder removed.
#include <string>
#include <vector>

namespace testing_support {

class ScratchFolder {
public:
    // front: folders put in front of the search path before the scratch folder itself, in order
    // (so the scratch folder comes first, then the last of them, and so on).
    ScratchFolder(const std::string& prefix, const std::vector<std::string>& front);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return _path; }

private:
    std::string _path;
    std::vector<std::string> _savedSearchPaths;
};

}  // namespace testing_support
