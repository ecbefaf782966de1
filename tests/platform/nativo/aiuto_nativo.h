#pragma once

// What the native layer's test files share: private folders, environment variables set for
// a scope, UTF-8 paths, waiting for a file another process writes.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>

#ifdef _WIN32
#include "platform/win32/testo_largo.h"

#include <windows.h>
#endif

namespace quillmere::test {

inline std::filesystem::path da_utf8(const std::string& testo) {
    return std::filesystem::path(std::u8string(testo.begin(), testo.end()));
}

inline std::string in_utf8(const std::filesystem::path& p) {
    const std::u8string testo = p.u8string();
    return std::string(testo.begin(), testo.end());
}

inline std::string leggi_tutto(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void scrivi_tutto(const std::filesystem::path& file, const std::string& testo) {
    std::ofstream(file, std::ios::binary) << testo;
}

// A private folder of the test, the user's alone, removed at the end.
class CartellaTemporanea final {
public:
    CartellaTemporanea() {
        std::random_device caso;
        percorso_ =
            std::filesystem::temp_directory_path() / ("quillmere-nativo-" + std::to_string(caso()));
        std::filesystem::create_directory(percorso_);
        std::filesystem::permissions(percorso_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
    }
    CartellaTemporanea(const CartellaTemporanea&) = delete;
    CartellaTemporanea& operator=(const CartellaTemporanea&) = delete;
    ~CartellaTemporanea() {
        std::error_code err;
        std::filesystem::remove_all(percorso_, err);
    }
    const std::filesystem::path& percorso() const { return percorso_; }

private:
    std::filesystem::path percorso_;
};

// Sets an environment variable for the scope, UTF-8 value, and puts the old one back.
class VariabileTemporanea final {
public:
    VariabileTemporanea(const char* nome, std::optional<std::string> valore)
        : nome_(nome) {
        if (const char* prima = std::getenv(nome)) {
            prima_ = prima;
        }
        imposta(valore);
    }
    VariabileTemporanea(const VariabileTemporanea&) = delete;
    VariabileTemporanea& operator=(const VariabileTemporanea&) = delete;
    ~VariabileTemporanea() { imposta(prima_); }

private:
    void imposta(const std::optional<std::string>& valore) {
#ifdef _WIN32
        const std::wstring nome = platform::nativo::largo(nome_);
        ::SetEnvironmentVariableW(nome.c_str(),
                                  valore ? platform::nativo::largo(*valore).c_str() : nullptr);
#else
        if (valore) {
            ::setenv(nome_.c_str(), valore->c_str(), 1);
        } else {
            ::unsetenv(nome_.c_str());
        }
#endif
    }
    std::string nome_;
    std::optional<std::string> prima_;
};

// True once `file` exists, false after about `secondi`.
inline bool attendi_file(const std::filesystem::path& file, int secondi = 10) {
    for (int i = 0; i < secondi * 40; ++i) {
        if (std::filesystem::exists(file)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// True once `condizione` holds, false after about `secondi`.
template <typename Condizione> bool attendi(Condizione condizione, int secondi = 10) {
    for (int i = 0; i < secondi * 40; ++i) {
        if (condizione()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

} // namespace quillmere::test
