#!/usr/bin/env bash
# Runs the update's command script under wine's cmd against a fake installation (launcher,
# _internal) whose new build the program has already unpacked into the staging folder, and
# checks the lock and its owner, the swap, the new launcher's confirmation, the way back to the
# old tree and a kill at every named step followed by another run.
# wine's PowerShell is a stub: a stand-in that refuses every command is put on PATH, so the
# script records its owner as unknown and goes by the heartbeat in the lock folder, as on a
# Windows without PowerShell. Usage: script_riavvio_wine.sh BUILD_DIR (WINEPREFIX set).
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

# A fake installation, a package left to delete and its new build in the staging folder,
# marked ready as the program leaves it.
prepara() {
    local caso=$1
    C=$LAVORO/$caso
    APP="$C/Programmi Quillmere"
    UPD=$C/updates
    LOCK="$APP/Quillmere_update.lockdir"
    LOG="$APP/Quillmere_aggiornamento_bloccato.txt"
    mkdir -p "$APP/_internal" "$UPD" "$C/strumenti"
    marca "$APP/Quillmere.exe" VECCHIO
    echo vecchio > "$APP/_internal/vecchio.txt"
    local staging="$APP/Quillmere_update_staging"
    mkdir -p "$staging/_internal/plugins"
    echo nuovo > "$staging/_internal/nuovo.txt"
    echo plugin > "$staging/_internal/plugins/p.dll"
    marca "$staging/Quillmere.exe" NUOVO
    printf 'pronto\r\n' > "$APP/Quillmere_update.stato"
    echo pacchetto > "$UPD/Quillmere_nuovo.zip"
    echo abc > "$UPD/Quillmere_nuovo.zip.sha256"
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
testo = testo.replace('"ATTESA_CONFERMA=60"', '"ATTESA_CONFERMA=4"')
testo = testo.replace("ping -n 16 127.0.0.1", "ping -n 4 127.0.0.1")  # the heartbeat's wait
if "TIENI" in __import__("os").environ:
    testo = testo.replace("@echo off", "@echo on", 1)
open(uscita, "w", encoding="utf-8", newline="").write(testo)
PY
}

esegui() { # [variabile=valore...] for the script's environment
    local percorso
    percorso="$(finestre "$C/strumenti");C:\\windows\\system32;C:\\windows"
    # The new launcher, once started, leaves its path here.
    (cd "$C" && env "$@" WINEPATH="$percorso" QM_SEGNO_AVVIO="$(finestre "$C/avviato.txt")" \
        timeout 180 wine cmd /c "$(finestre "$SCRIPT")" >>"$C/uscita.txt" 2>&1) || true
    wineserver -w 2>/dev/null || true
}

nulla_rimasto() {
    test ! -e "$APP/Quillmere.exe.bak" -a ! -e "$APP/Quillmere.exe.bak.tmp" \
        -a ! -e "$APP/_internal.bak" -a ! -e "$APP/Quillmere_update_staging" \
        -a ! -e "$UPD/Quillmere_nuovo.zip" -a ! -e "$UPD/Quillmere_nuovo.zip.sha256" \
        -a ! -e "$LOCK" -a ! -e "$APP/Quillmere_update.stato" \
        -a ! -e "$APP/Quillmere_update.avviato" -a ! -e "$SCRIPT"
}
aggiornata() {
    marcato "$APP/Quillmere.exe" NUOVO && test -f "$APP/_internal/nuovo.txt" \
        -a -f "$APP/_internal/plugins/p.dll" -a ! -e "$APP/_internal/vecchio.txt" \
        -a ! -e "$LOG" && grep -qi 'Quillmere.exe' "$C/avviato.txt" && nulla_rimasto
}
intatta() {
    marcato "$APP/Quillmere.exe" VECCHIO && test -f "$APP/_internal/vecchio.txt" \
        -a ! -e "$APP/_internal/nuovo.txt" -a ! -e "$APP/Quillmere.exe.bak" -a ! -e "$APP/_internal.bak"
}

intatta_e_pulita() { intatta && nulla_rimasto; }

echo "script di aggiornamento sotto wine cmd:"
prepara scambio
esegui
controlla "scambio: launcher e _internal nuovi, partito e confermato, nulla rimasto" aggiornata

# The owner of the lock is alive while its heartbeat moves: nothing changes.
prepara lock_vivo
mkdir "$LOCK"
echo "? 123" > "$LOCK/proprietario"
(for _ in $(seq 40); do echo "$RANDOM" > "$LOCK/battito" 2>/dev/null || true; sleep 0.5; done) &
BATTITO=$!
esegui
kill $BATTITO 2>/dev/null || true
wait $BATTITO 2>/dev/null || true
controlla "lock vivo: installazione intatta, staging e lock restano" \
    bash -c 'test -d "$1/Quillmere_update_staging" -a -d "$2"' _ "$APP" "$LOCK"
controlla "lock vivo: launcher vecchio" intatta

# An owner gone (its heartbeat still): the lock is taken over with its update.
prepara lock_morto
mkdir "$LOCK"
echo "? 123" > "$LOCK/proprietario"
echo 7 > "$LOCK/battito"
esegui
controlla "lock di un proprietario sparito: ripreso, aggiornamento completato" aggiornata

prepara guasto
esegui QM_NON_CONFERMARE=1
controlla "nuovo launcher che non conferma: albero vecchio rimesso" intatta
controlla "nuovo launcher che non conferma: log 'non si e' avviata'" grep -q "non si e' avviata" "$LOG"
controlla "nuovo launcher che non conferma: nulla rimasto" nulla_rimasto

# The old launcher held open by a running copy: it cannot be replaced.
prepara bloccato
wine "$FIGLIO" apri "$(finestre "$APP/Quillmere.exe")" "$(finestre "$C/pronto")" "$(finestre "$C/fine")" &
TIENE=$!
for _ in $(seq 100); do [[ -e $C/pronto ]] && break; sleep 0.1; done
esegui
touch "$C/fine"
wait $TIENE || true
controlla "bloccato: log 'exe ancora bloccato'" grep -q "exe ancora bloccato" "$LOG"
controlla "bloccato: launcher e _internal vecchi al loro posto" intatta
controlla "bloccato: nulla rimasto" nulla_rimasto

# A kill at each named step, then another run: a launcher always, and a working tree at the end.
# Before the new launcher starts both runs take the same way: the broken one is tried from there.
PASSI_GUASTO=" nuovo_avviato runtime_nuovo_tolto runtime_ripristinato stato_tolto "
for passo in $(grep -o 'call :passo [a-z_]*' "$MODELLO" | awk '{print $3}' | sort -u); do
    for modo in buono guasto; do
        if [[ $modo == guasto && $PASSI_GUASTO != *" $passo "* ]] ||
            [[ $modo == buono && $passo == runtime_* && $passo != runtime_da_parte && $passo != runtime_nuovo ]]; then
            continue
        fi
        prepara "ucciso_${passo}_$modo"
        extra=()
        [[ $modo == guasto ]] && extra=(QM_NON_CONFERMARE=1)
        esegui "${extra[@]}" QUILLMERE_PROVA_INTERRUZIONE="$passo"
        controlla "ucciso a $passo ($modo): c'e' un launcher" test -f "$APP/Quillmere.exe"
        esegui "${extra[@]}"
        if [[ $modo == buono ]]; then
            controlla "ucciso a $passo ($modo), poi ripreso: aggiornata" aggiornata
        else
            controlla "ucciso a $passo ($modo), poi ripreso: albero vecchio, nulla rimasto" \
                intatta_e_pulita
        fi
    done
done

[[ $falliti -eq 0 ]] || { echo "script di aggiornamento: $falliti controlli falliti"; exit 1; }
