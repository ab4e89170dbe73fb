#pragma once
// Icons of the window come from the freedesktop icon theme of the desktop; on
// a desktop without one (or offscreen) an installed theme is used, in its dark
// variant while the palette is dark, so the icons stay visible on it.
#include <QIcon>
#include <QString>

// Chooses the icon theme once: the platform's when it names one, else an
// installed theme that has the standard action icons, following the palette
// from then on.
void InstallIconTheme();
// The theme icon of `name` (or its symbolic form); a null icon when the theme has neither.
QIcon ThemeIcon(const QString& name);
