#!/usr/bin/env bash
# Runs the update's command script under wine's cmd against a fake installation (launcher,
# _internal, package) and checks the lock folder, the failure path and its log.
# wine has no tar.exe and only a stub PowerShell (it answers success, extracts nothing), so
# the real extraction can only fail there; the other cases put a stand-in `tar.exe` (and a
# refusing `powershell.exe`) on PATH that copies the package's contents, laid out beside it,
# into the staging folder. Usage: script_riavvio_wine.sh BUILD_DIR (WINEPREFIX set).
set -euo pipefail
RADICE=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "$1" && pwd)
MODELLO=$RADICE/tests/account/dati/script_riavvio_atteso.bat
FIGLIO=$BUILD/nativo_figlio.exe
export DISPLAY=

LAVORO=$(mktemp -d "${TMPDIR:-/tmp}/quillmere-bat.XXXXXX")
chmod 700 "$LAVORO"
[[ -n "${TIENI:-}" ]] || trap 'rm -rf "$LAVORO"' EXIT
falliti=0

finestre() { winepath -w "$1" 2>/dev/null; }
controlla() { # descrizione, condizione...
    local cosa=$1; shift
    if "$@"; then echo "  ok   $cosa"; else echo "  NO   $cosa"; falliti=$((falliti + 1)); fi
}
marca() { cat "$FIGLIO" > "$1"; printf '%s' "$2" >> "$1"; }
marcato() { [[ -f "$1" && "$(tail -c ${#2} "$1")" == "$2" ]]; }

# A fake installation and a package; `radice` puts the package's files in Quillmere/.
prepara() {
    local caso=$1 radice=$2 launcher=$3
    C=$LAVORO/$caso
    APP="$C/Programmi Quillmere"
    UPD=$C/updates
    mkdir -p "$APP/_internal" "$UPD" "$C/strumenti"
    marca "$APP/Quillmere.exe" VECCHIO
    echo vecchio > "$APP/_internal/vecchio.txt"
    local contenuto=$UPD/Quillmere_nuovo.zip.contenuto
    [[ $radice == si ]] && contenuto=$contenuto/Quillmere
    mkdir -p "$contenuto/_internal"
    echo nuovo > "$contenuto/_internal/nuovo.txt"
    [[ $launcher == si ]] && marca "$contenuto/Quillmere.exe" NUOVO
    printf 'PK\003\004non estraibile qui' > "$UPD/Quillmere_nuovo.zip"
    echo 0 > "$UPD/Quillmere_nuovo.zip.sha256"
    cp "$BUILD/tar_finto.exe" "$C/strumenti/tar.exe"
    # wine's own powershell is a stub that answers success without extracting anything; the
    # stand-in refuses these arguments, so the script goes on to tar as on a Windows without it.
    cp "$BUILD/tar_finto.exe" "$C/strumenti/powershell.exe"
    local app_w upd_w
    app_w=$(finestre "$APP"); upd_w=$(finestre "$UPD")
    SCRIPT=$C/Quillmere_update.bat
    python3 - "$MODELLO" "$SCRIPT" "$app_w" "$upd_w" <<'PY'
import sys
modello, uscita, app, upd = sys.argv[1:]
testo = open(modello, encoding="utf-8", newline="").read()
testo = testo.replace(r"C:\Users\Mario 100%%\AppData\Local\Programs\Quillmere", app)
testo = testo.replace(r"C:\Users\Mario 100%%\AppData\Local\Quillmere\updates", upd)
testo = testo.replace('"PID_ATTESO=4242"', '"PID_ATTESO=4243"')  # never a wine process id
if "TIENI" in __import__("os").environ:
    testo = testo.replace("@echo off", "@echo on", 1)
open(uscita, "w", encoding="utf-8", newline="").write(testo)
PY
}

esegui() { # con_tar
    local percorso=C:\\windows\\system32\;C:\\windows
    [[ $1 == si ]] && percorso="$(finestre "$C/strumenti");$percorso"
(cd "$C" && WINEPATH="$percorso" timeout 120 wine cmd /c "$(finestre "$SCRIPT")" >"$C/uscita.txt" 2>&1) || true
    wineserver -w 2>/dev/null || true
}

echo "script di aggiornamento sotto wine cmd:"
prepara lock si si
mkdir "$APP/Quillmere_update.lockdir"
esegui si
controlla "lock: un altro aggiornamento in corso, nulla cambia" marcato "$APP/Quillmere.exe" VECCHIO
controlla "lock: pacchetto e lock restano" test -e "$UPD/Quillmere_nuovo.zip" -a -d "$APP/Quillmere_update.lockdir"

prepara senza_launcher no no
esegui si
LOG="$APP/Quillmere_aggiornamento_bloccato.txt"
controlla "senza launcher: log di errore scritto" grep -q "zip non valido o estrazione fallita" "$LOG"
controlla "senza launcher: launcher e _internal vecchi intatti" marcato "$APP/Quillmere.exe" VECCHIO
controlla "senza launcher: _internal vecchio intatto" test -f "$APP/_internal/vecchio.txt" -a ! -e "$APP/_internal.bak"
controlla "senza launcher: pacchetto, staging e lock via" test ! -e "$UPD/Quillmere_nuovo.zip" -a ! -e "$APP/Quillmere_update_staging" -a ! -e "$APP/Quillmere_update.lockdir"

prepara estrazione_vera no si
esegui no
LOG="$APP/Quillmere_aggiornamento_bloccato.txt"
controlla "estrazione vera (senza PowerShell e tar.exe): log, nulla sostituito" grep -q "estrazione fallita" "$LOG"
controlla "estrazione vera: launcher vecchio intatto" marcato "$APP/Quillmere.exe" VECCHIO

[[ $falliti -eq 0 ]] || { echo "script di aggiornamento: $falliti controlli falliti"; exit 1; }
