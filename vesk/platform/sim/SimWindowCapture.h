/*
 * Serves a scripted window list and pictures keyed by window id, returning either the result or an
 * error code. One mutex guards all the state, so tests may change the script while another thread
 * lists or captures.
 */
#pragma once

#include "vesk/platform/WindowCapture.h"

#include <QHash>

#include <mutex>

namespace vesk {

// Windows and their pictures as tests paint them; either call can be made to fail with a code.
class SimWindowCapture final : public WindowCapture {
public:
    void setWindows(std::vector<CapturableWindow> windows)
    {
        std::lock_guard lock(m_mutex);
        m_windows = std::move(windows);
    }
    void setPicture(quint64 window, WindowPicture picture)
    {
        std::lock_guard lock(m_mutex);
        m_pictures.insert(window, std::move(picture));
    }
    void failListing(int code) { std::lock_guard lock(m_mutex); m_listingError = code; }
    void failCapture(int code) { std::lock_guard lock(m_mutex); m_captureError = code; }
    int captureCount() const { std::lock_guard lock(m_mutex); return m_captures; }

    std::variant<std::vector<CapturableWindow>, int> shareableWindows() const override
    {
        std::lock_guard lock(m_mutex);
        // Zero means no failure, so failListing(0) makes listing work again.
        if (m_listingError)
            return m_listingError;
        return m_windows;
    }
    std::variant<WindowPicture, int> capture(const CapturableWindow& window) const override
    {
        std::lock_guard lock(m_mutex);
        // Counted before the error check, so failed captures are included.
        ++m_captures;
        if (m_captureError)
            return m_captureError;
        // A window without a stored picture gives a default-constructed one, not an error.
        return m_pictures.value(window.id);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<CapturableWindow> m_windows;
    QHash<quint64, WindowPicture> m_pictures;
    int m_listingError = 0;
    int m_captureError = 0;
    mutable int m_captures = 0;
};

} // namespace vesk
