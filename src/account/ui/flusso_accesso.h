#pragma once

#include "account/sessione_auth.h"

#include <optional>
#include <string>

#include <QString>

class QWidget;

namespace quillmere::account {

// The access flow: restores the remembered session silently, else shows the sign-in window
// and blocks (in a local event loop) until it closes. Nothing when the user left without
// signing in. A non-empty `avviso` (why the previous session ended) is shown in the window's
// error line from the start.
std::optional<SessioneAuth> richiedi_accesso(const std::string& api_url, QWidget* parent = nullptr,
                                             const QString& avviso = {});

// "{scheme}://{host}/password/reset"; the base unchanged when it has no scheme or host.
std::string indirizzo_reset_password(const std::string& api_url);
// "{scheme}://{host}/#scarica"; the base unchanged when it has no scheme or host.
std::string indirizzo_pagina_download(const std::string& api_url);

} // namespace quillmere::account
