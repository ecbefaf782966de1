#!/usr/bin/env bash
# Runs the update's command script under wine's cmd against a fake installation (launcher,
# _internal, package) and checks the lock folder, the failure path and its log.
# wine has no tar.exe and only a stub PowerShell (it answers success, extracts nothing), so
# the real extraction can only fail there; the other cases put a stand-in `tar.exe` (and a
# refusing `powershell.exe`) on PATH that unpacks the package, a real zip with its entries
# stored uncompressed. Usage: script_riavvio_wine.sh BUILD_DIR (WINEPREFIX set).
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
    local contenuto=$C/contenuto
    [[ $radice == si ]] && contenuto=$contenuto/Quillmere
    mkdir -p "$contenuto/_internal/plugins"
    echo nuovo > "$contenuto/_internal/nuovo.txt"
    echo plugin > "$contenuto/_internal/plugins/p.dll"
    [[ $launcher == si ]] && marca "$contenuto/Quillmere.exe" NUOVO
    python3 - "$C/contenuto" "$UPD/Quillmere_nuovo.zip" <<'PY'
import os, sys, zipfile
radice, uscita = sys.argv[1:]
with zipfile.ZipFile(uscita, "w", zipfile.ZIP_STORED) as z:
    for cartella, _, file in sorted(os.walk(radice)):
        for nome in sorted(file):
            percorso = os.path.join(cartella, nome)
            z.write(percorso, os.path.relpath(percorso, radice))
PY
    rm -rf "$C/contenuto"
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
testo = testo.replace('"MAX_TENTATIVI=20"', '"MAX_TENTATIVI=3"')
if "TIENI" in __import__("os").environ:
    testo = testo.replace("@echo off", "@echo on", 1)
open(uscita, "w", encoding="utf-8", newline="").write(testo)
PY
}

esegui() { # con_tar
    local percorso=C:\\windows\\system32\;C:\\windows
    [[ $1 == si ]] && percorso="$(finestre "$C/strumenti");$percorso"
    # The new launcher, once started, leaves its path here.
    (cd "$C" && WINEPATH="$percorso" QM_SEGNO_AVVIO="$(finestre "$C/avviato.txt")" \
        timeout 120 wine cmd /c "$(finestre "$SCRIPT")" >"$C/uscita.txt" 2>&1) || true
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
controlla "senza launcher: una voce sola nel log, script cancellato" \
    test "$(grep -c Aggiornamento "$LOG")" = 1 -a ! -e "$SCRIPT"

# The old launcher held open by a running copy: it cannot be moved aside.
prepara bloccato no si
LOG="$APP/Quillmere_aggiornamento_bloccato.txt"
wine "$FIGLIO" apri "$(finestre "$APP/Quillmere.exe")" "$(finestre "$C/pronto")" "$(finestre "$C/fine")" &
TIENE=$!
for _ in $(seq 100); do [[ -e $C/pronto ]] && break; sleep 0.1; done
esegui si
touch "$C/fine"
wait $TIENE || true
controlla "bloccato: log 'exe ancora bloccato'" grep -q "exe ancora bloccato" "$LOG"
controlla "bloccato: launcher e _internal vecchi al loro posto" \
    test -f "$APP/_internal/vecchio.txt" -a ! -e "$APP/Quillmere.exe.bak" -a ! -e "$APP/_internal.bak"
controlla "bloccato: launcher vecchio intatto" marcato "$APP/Quillmere.exe" VECCHIO
controlla "bloccato: pacchetto, staging e lock via" test ! -e "$UPD/Quillmere_nuovo.zip" -a ! -e "$APP/Quillmere_update_staging" -a ! -e "$APP/Quillmere_update.lockdir"

prepara estrazione_vera no si
esegui no
LOG="$APP/Quillmere_aggiornamento_bloccato.txt"
controlla "estrazione vera (senza PowerShell e tar.exe): log, nulla sostituito" grep -q "estrazione fallita" "$LOG"
controlla "estrazione vera: launcher vecchio intatto" marcato "$APP/Quillmere.exe" VECCHIO

for radice in no si; do
    prepara "scambio_radice_$radice" $radice si
    esegui si
    controlla "scambio (radice Quillmere/: $radice): launcher nuovo" marcato "$APP/Quillmere.exe" NUOVO
    controlla "scambio ($radice): _internal nuovo al posto del vecchio" \
        test -f "$APP/_internal/nuovo.txt" -a -f "$APP/_internal/plugins/p.dll" -a ! -e "$APP/_internal/vecchio.txt"
    controlla "scambio ($radice): niente copie di riserva, staging, pacchetto, lock" \
        test ! -e "$APP/Quillmere.exe.bak" -a ! -e "$APP/_internal.bak" -a ! -e "$APP/Quillmere_update_staging" \
        -a ! -e "$UPD/Quillmere_nuovo.zip" -a ! -e "$UPD/Quillmere_nuovo.zip.sha256" -a ! -e "$APP/Quillmere_update.lockdir"
    controlla "scambio ($radice): nessun log di errore" test ! -e "$APP/Quillmere_aggiornamento_bloccato.txt"
    controlla "scambio ($radice): il launcher nuovo e' partito" grep -qi 'Quillmere.exe' "$C/avviato.txt"
    controlla "scambio ($radice): lo script si e' cancellato" test ! -e "$SCRIPT"
done

[[ $falliti -eq 0 ]] || { echo "script di aggiornamento: $falliti controlli falliti"; exit 1; }
