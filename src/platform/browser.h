#pragma once

#include <functional>
#include <string>

namespace quillmere::platform {

// Opens an http or https address in the default browser. Any other scheme (file:,
// javascript:, a program path) is refused, since addresses come from outside data.
// False when the address is refused or the browser could not be asked.
bool apri_url(const std::string& url);

// True when `url` is an absolute http(s) address with a host.
bool url_apribile(const std::string& url);

// Replaces the opener (tests record the addresses instead of starting a browser).
// An empty function restores the system's browser.
using ApritoreUrl = std::function<bool(const std::string& url)>;
void imposta_apritore_url(ApritoreUrl apritore);

} // namespace quillmere::platform
