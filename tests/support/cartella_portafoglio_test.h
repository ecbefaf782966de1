#pragma once

#include "portfolio/vornic_portafoglio.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <QTemporaryDir>

// A data folder of its own for each test: LOCALAPPDATA points at a temporary folder and the
// store at the default file inside it, with no hook.
class CartellaPortafoglioTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::string leggi(const std::filesystem::path& p);
    static void scrivi(const std::filesystem::path& p, const std::string& testo);

    // Files of the data folder other than the portfolio file and its lock.
    std::vector<std::filesystem::path> altri_file() const;

    QTemporaryDir temporanea_;
    std::filesystem::path percorso_;
    std::filesystem::path cartella_;
};
