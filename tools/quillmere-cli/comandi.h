#pragma once

namespace quillmere::cli {

// Each subcommand gets the arguments after its own name and returns the exit code.
int comando_stakes(int argc, char** argv);
int comando_portafoglio(int argc, char** argv);
int comando_esiti(int argc, char** argv);
int comando_similarita(int argc, char** argv);
int comando_abbina(int argc, char** argv);
int comando_ascolta(int argc, char** argv);
int comando_liquida(int argc, char** argv);

} // namespace quillmere::cli
