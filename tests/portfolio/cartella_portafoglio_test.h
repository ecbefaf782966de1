#pragma once

#include "portfolio/vornic_portafoglio.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include <QTemporaryDir>

// A data folder of its own for each test: LOCALAPPDATA points at a temporary folder and the
// store at the default file inside it, with no hook.
class CartellaPortafoglioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temporanea_.isValid());
        qputenv("LOCALAPPDATA", temporanea_.path().toUtf8());
        quillmere::portfolio::registra_hook_salvataggio({});
        percorso_ = quillmere::portfolio::imposta_percorso_per_account(std::nullopt);
        cartella_ = percorso_.parent_path();
    }

    void TearDown() override { quillmere::portfolio::registra_hook_salvataggio({}); }

    static std::string leggi(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static void scrivi(const std::filesystem::path& p, const std::string& testo) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << testo;
    }

    // Files of the data folder other than the portfolio file and its lock.
    std::vector<std::filesystem::path> altri_file() const {
        std::vector<std::filesystem::path> r;
        for (const auto& e : std::filesystem::directory_iterator(cartella_)) {
            if (e.path() != percorso_ && e.path().extension() != ".lock") {
                r.push_back(e.path());
            }
        }
        return r;
    }

    QTemporaryDir temporanea_;
    std::filesystem::path percorso_;
    std::filesystem::path cartella_;
};
