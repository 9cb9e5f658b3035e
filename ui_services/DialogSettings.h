#pragma once

#include <memory>

// Drumo keeps no settings, yet Qt's file dialog keeps some of its own (the last folder, the
// folders visited, its view) in the "QtProject" settings that every Qt program of the user
// shares: the registry on Windows, QtProject.conf elsewhere. Held around a file dialog, this
// leaves the user's settings as they were before it.
class DialogSettingsGuard {
public:
    DialogSettingsGuard();
    ~DialogSettingsGuard();
    DialogSettingsGuard(const DialogSettingsGuard&) = delete;
    DialogSettingsGuard& operator=(const DialogSettingsGuard&) = delete;

private:
    struct Before;
    std::unique_ptr<Before> before_;
};
