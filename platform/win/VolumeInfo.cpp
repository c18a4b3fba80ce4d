#include "VolumeInfo.h"

#include "WinCommon.h"

#include <vector>

namespace parvex {

std::optional<VolumeInfo> ProbeVolume(const std::string& folder) {
    std::optional<std::wstring> wide = win::WidePath(folder.empty() ? "." : folder);
    if (!wide) return std::nullopt;
    ULARGE_INTEGER available{}, total{}, free{};
    // What this user may still write there, disk quotas included.
    if (!::GetDiskFreeSpaceExW(wide->c_str(), &available, &total, &free)) return std::nullopt;
    std::vector<wchar_t> root(wide->size() + MAX_PATH + 1);
    if (!::GetVolumePathNameW(wide->c_str(), root.data(), static_cast<DWORD>(root.size())))
        return std::nullopt;
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    DWORD serial = 0;
    std::wstring name = win::FileSystemName(folder, &serial);
    VolumeInfo info;
    info.device = serial;
    info.blockSize = ::GetDiskFreeSpaceW(root.data(), &sectorsPerCluster, &bytesPerSector,
                                         &freeClusters, &clusters)
                         ? static_cast<std::uint64_t>(sectorsPerCluster) * bytesPerSector
                         : 4096;
    if (info.blockSize == 0) info.blockSize = 4096;
    info.freeBytes = available.QuadPart;
    info.type = win::FileSystemKind(name);
    return info;
}

} // namespace parvex
