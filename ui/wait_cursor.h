// wait_cursor.h - the wait cursor for the length of a scope, such as a load; the previous cursor
// comes back afterwards, also after a failure.
#pragma once

#include <QGuiApplication>

namespace bravik::ui {

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace bravik::ui
