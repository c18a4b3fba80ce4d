/*
 * Prefers the desktop theme's icon and otherwise assembles one from seven bitmap sizes, with paths
 * such as 16x16 or 256x256 under :/icons.
 */
#include "ProgramIcon.h"

#include <QSize>
#include <QString>

namespace parvex {

QIcon ProgramIcon() {
    QIcon themed = QIcon::fromTheme(kApplicationId);
    if (!themed.isNull()) return themed;
    QIcon built;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        built.addFile(QString(":/icons/%1x%1/%2.png").arg(size).arg(kApplicationId),
                      QSize(size, size));
    return built;
}

} // namespace parvex
