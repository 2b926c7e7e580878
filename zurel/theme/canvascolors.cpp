/*
 * Keeps two fixed colour tables, light and dark, both built on the first call, and picks one by
 * the theme manager's flag at each call, so a caller has to ask again after a theme switch.
 */
#include "zurel/theme/canvascolors.h"

#include "zurel/theme/thememanager.h"

namespace {

QColor rgb(QRgb value, int alpha = 255)
{
    QColor color = QColor::fromRgb(value);
    color.setAlpha(alpha);
    return color;
}

} // namespace

const CanvasColors& canvasColors()
{
    // The values are positional: the seventh, 0x7cb342, is NoteFill = 6. Reordering them gives
    // entries each other's colours and still compiles.
    static const CanvasColors light{{
        rgb(0xfafbf7),     rgb(0x000000, 14), rgb(0x000000, 24), rgb(0x000000, 26),
        rgb(0x000000, 70), rgb(0x000000, 150), rgb(0x7cb342),    rgb(0x2e5214),
        rgb(0x9ccc65),     rgb(0x4a7325),     rgb(0xffffff),     rgb(0x303030),
        rgb(0xc0c0c0),     rgb(0x606060),     rgb(0xeff3e9),     rgb(0xebf0e4),
        rgb(0xf5f8f1),     rgb(0xe4ecd7),     rgb(0x000000, 40), rgb(0xe0e8d4),
        rgb(0x2e5214),     rgb(0x4a7325, 90), rgb(0x33540f),
    }};
    static const CanvasColors dark{{
        rgb(0x151a0f),     rgb(0x000000, 70), rgb(0xffffff, 22), rgb(0xffffff, 24),
        rgb(0xffffff, 60), rgb(0xffffff, 130), rgb(0x7cb342),    rgb(0xdcedc8),
        rgb(0xdcedc8),     rgb(0x9ccc65),     rgb(0xe6eae0),     rgb(0x1a1a1a),
        rgb(0x969e8c),     rgb(0x4c5244),     rgb(0x11160b),     rgb(0x1b2113),
        rgb(0x14190e),     rgb(0x253016),     rgb(0xffffff, 36), rgb(0x14190c),
        rgb(0xc9e0b0),     rgb(0x9ccc65, 120), rgb(0xc5e1a5),
    }};
    return ThemeManager::instance()->dark ? dark : light;
}
