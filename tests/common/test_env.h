#pragma once
#include <QString>

namespace testenv {
// Points HOME and the XDG folders at a fresh private folder, so tests never
// touch the user's real settings. Returns that folder.
QString isolateHome();
}
