#include "EarlierWindow.h"

#include <QWidget>

#include <windows.h>

#include <string>

namespace {

struct Search {
    std::wstring title;
    std::optional<QPoint> found;
};

BOOL CALLBACK visit(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD process = 0;
    ::GetWindowThreadProcessId(hwnd, &process);
    if (process == ::GetCurrentProcessId() || !::IsWindowVisible(hwnd) || ::IsIconic(hwnd))
        return TRUE;
    wchar_t text[64] = {};
    const int length = ::GetWindowTextW(hwnd, text, 64);
    RECT rect;
    if (length <= 0 || search->title.compare(0, std::wstring::npos, text, length) != 0 ||
        !::GetWindowRect(hwnd, &rect))
        return TRUE;
    const QPoint corner(rect.left, rect.top);
    if (!search->found || corner.x() + corner.y() > search->found->x() + search->found->y())
        search->found = corner;
    return TRUE;
}

} // namespace

// Windows opens every program's first window at one same default place.
std::optional<QPoint> earlierWindowAt(const QWidget* window) {
    Search search{window->windowTitle().toStdWString(), std::nullopt};
    ::EnumWindows(visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
