#pragma once

#include "portfolio/vornic_portafoglio.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QTemporaryDir>

// A data folder of its own for each test: LOCALAPPDATA points at a temporary folder and a store
// is built on the default file inside it.
class CartellaPortafoglioTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Replaces the store with one of the account's file (the default file without one);
    // returns its path.
    std::filesystem::path usa_account(std::optional<std::string_view> email);
    // Replaces the store with one of any file, recording no owner.
    void usa_file(const std::filesystem::path& file);

    static std::string leggi(const std::filesystem::path& p);
    static void scrivi(const std::filesystem::path& p, const std::string& testo);

    // Files of the data folder other than the portfolio file and its lock.
    std::vector<std::filesystem::path> altri_file() const;

    QTemporaryDir temporanea_;
    std::filesystem::path percorso_;
    std::filesystem::path cartella_;
    std::shared_ptr<quillmere::portfolio::Archivio> archivio_;
};
