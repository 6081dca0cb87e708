#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

class QSettings;
class QWidget;

namespace r52 {

// Top left corner of a window frame of `frame` size centred in `area`; a
// frame larger than the area keeps its top left corner (title, menu) inside.
[[nodiscard]] QPoint CentredTopLeft(const QRect& area, const QSize& frame);

// Where the main window was when it was last closed: its normal (not
// maximised) geometry, whether it was maximised and the key of the page shown.
struct TWindowPlacement {
    QRect geometry; // invalid: nothing stored
    bool maximised = false;
    QString pageKey;
};

// The per-user store of the window's placement. Kept apart from the program
// settings: their mere existence decides how the access code starts.
// `directory` empty: the native per-user store; else an ini file in it.
[[nodiscard]] std::unique_ptr<QSettings> OpenPlacementSettings(const QString& directory);
[[nodiscard]] TWindowPlacement LoadPlacement(const QSettings& store);
void SavePlacement(const TWindowPlacement& placement, QSettings& store);

// The stored geometry fitted onto the screens there are now (their available
// areas): moved onto the screen it overlaps most and cut to that screen, but
// not below `minimum`. Invalid when it overlaps none of them (a screen since
// unplugged): the window then opens centred as on a first run.
[[nodiscard]] QRect RestoredGeometry(const QRect& stored, const QList<QRect>& screens,
                                     const QSize& minimum);

// Puts `window` (not yet shown) where `placement` says, on the screens there
// are now; false when nothing usable was stored.
bool ApplyPlacement(QWidget& window, const TWindowPlacement& placement);
// Where `window` is now, with `pageKey` as its page.
[[nodiscard]] TWindowPlacement PlacementOf(const QWidget& window, const QString& pageKey);
// Centres `window` on the screen it opens on; a screen smaller than the window
// keeps the window's top left corner (and its menu) on the screen.
void CentreOnScreen(QWidget& window);

} // namespace r52
