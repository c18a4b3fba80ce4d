#pragma once

#include "JoinTestUtil.h"
#include "PublishFile.h"

#include <filesystem>
#include <string>

namespace parvex::test {

// A sliced source "src.bin" in its own folder and its set "part.001" ... beside the slicer's
// "part.bat" and, on request, "part.sha256" in dir/set. The joined file goes to OUT by
// default: dir/set/src.bin.
class JoinSetFixture {
  public:
    TempDir dir;
    std::string source;
    FakeHost host;
    JoinJob job;

    std::string Set(const std::string& name = "") const { return dir / ("set/" + name); }
    std::string Out() const { return Set("src.bin"); }

    void MakeSet(std::size_t size, const char* sliceSize, bool checksums) {
        std::filesystem::create_directory(dir / "src");
        std::filesystem::create_directory(dir / "set");
        source = PatternBytes(size, 5);
        WriteFile(dir / "src/src.bin", source);
        JobInputTexts texts;
        texts.mode = jmMaxSize;
        texts.source = dir / "src/src.bin";
        texts.maxSize = sliceSize;
        texts.sliceName = Set("part");
        SliceWithEngine(texts);
        if (checksums) WriteChecksumFile(Set("part"), SliceCount(), dir / "src/src.bin", "src.bin");
    }
    int SliceCount() const {
        int n = 0;
        while (Exists(NumberedSliceName(Set("part"), n + 1)))
            ++n;
        return n;
    }
    // DIR in an expected text stands for the set's folder.
    std::string Expand(std::string text) const {
        for (std::size_t at; (at = text.find("DIR")) != std::string::npos;)
            text.replace(at, 3, dir / "set");
        return text;
    }
    std::string Join(const std::string& chosen = "part.001", const bool* cancel = nullptr) {
        job.setFile = Set(chosen);
        return RunJoinJob(job, host, cancel);
    }
};

} // namespace parvex::test
