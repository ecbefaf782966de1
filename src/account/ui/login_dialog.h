#pragma once

#include "account/sessione_auth.h"

#include <optional>
#include <string>

class QWidget;

namespace quillmere::account {

// The access flow: restores the remembered session silently, else shows the sign-in window
// and blocks (in a local event loop) until it closes. Nothing when the user left without
// signing in.
std::optional<SessioneAuth> richiedi_accesso(const std::string& api_url, QWidget* parent = nullptr);

// "{scheme}://{host}/password/reset"; the base unchanged when it has no scheme or host.
std::string _url_reset_password(const std::string& api_url);
// "{scheme}://{host}/#scarica"; the base unchanged when it has no scheme or host.
std::string _url_pagina_download(const std::string& api_url);

} // namespace quillmere::account
