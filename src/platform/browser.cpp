/*
 * Hands web addresses to the system's browser, or to a replacement function when one is set. Each
 * address first passes the http/https check, so a replacement sees the accepted ones alone. The
 * replacement lives in a function static guarded by a mutex.
 */
#include "platform/browser.h"

#include <mutex>

#include <QDesktopServices>
#include <QGuiApplication>
#include <QString>
#include <QUrl>

namespace quillmere::platform {

namespace {

std::mutex& mutex_apritore() {
    static std::mutex m;
    return m;
}

ApritoreUrl& apritore_impostato() {
    static ApritoreUrl a;
    return a;
}

} // namespace

bool url_apribile(const std::string& url) {
    const QUrl u(QString::fromStdString(url), QUrl::TolerantMode);
    if (!u.isValid() || u.isRelative() || u.host().isEmpty()) {
        return false;
    }
    const QString schema = u.scheme().toLower();
    return schema == QLatin1String("http") || schema == QLatin1String("https");
}

bool apri_url(const std::string& url) {
    if (!url_apribile(url)) {
        return false;
    }
    ApritoreUrl apritore;
    {
        // The opener is copied under the lock and called after it is released, so one that calls
        // imposta_apritore_url does not deadlock.
        const std::lock_guard lock(mutex_apritore());
        apritore = apritore_impostato();
    }
    if (apritore) {
        return apritore(url);
    }
    // The desktop services need the platform integration of a GUI application.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::TolerantMode));
}

void imposta_apritore_url(ApritoreUrl apritore) {
    const std::lock_guard lock(mutex_apritore());
    apritore_impostato() = std::move(apritore);
}

} // namespace quillmere::platform
