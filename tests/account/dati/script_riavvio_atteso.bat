@echo off
rem Aggiornamento automatico di Quillmere: scritto dal programma, si cancella da solo.
rem The program has unpacked and checked the new build in the staging folder; this script only
rem swaps the launcher and the runtime. Each step leaves its name in the state file, so that
rem another run, after a kill at any point, goes on from there or puts the old tree back.
chcp 65001 >nul
setlocal EnableExtensions DisableDelayedExpansion
set "APP_DIR=C:\Users\Mario 100%%\AppData\Local\Programs\Quillmere"
set "QM_PACCHETTO=C:\Users\Mario 100%%\AppData\Local\Quillmere\updates\Quillmere_nuovo.zip"
set "QM_STAGING=C:\Users\Mario 100%%\AppData\Local\Programs\Quillmere\Quillmere_update_staging"
set "STATO=C:\Users\Mario 100%%\AppData\Local\Programs\Quillmere\Quillmere_update.stato"
set "CONFERMA=C:\Users\Mario 100%%\AppData\Local\Programs\Quillmere\Quillmere_update.avviato"
set "LAUNCHER=C:\Users\Mario 100%%\AppData\Local\Programs\Quillmere\Quillmere.exe"
set "NOME_LAUNCHER=Quillmere.exe"
set "LOG_FALLITO=C:\Users\Mario 100%%\AppData\Local\Programs\Quillmere\Quillmere_aggiornamento_bloccato.txt"
set "LOCK_DIR=C:\Users\Mario 100%%\AppData\Local\Programs\Quillmere\Quillmere_update.lockdir"
set "PID_ATTESO=4242"
set "MAX_TENTATIVI=20"
set "ATTESA_CONFERMA=60"
set "RUNTIME=%APP_DIR%\_internal"
set "BATTITO=0"

call :chi_sono
call :prendi_lock
if errorlevel 1 exit /b 0
call :passo lock_preso

:ciclo
set "FASE="
if exist "%STATO%" set /p FASE=<"%STATO%"
if not defined FASE goto nessuna_fase
if "%FASE%"=="pronto" goto fase_pronto
if "%FASE%"=="scambio" goto fase_scambio
if "%FASE%"=="verifica" goto fase_verifica
if "%FASE%"=="completato" goto fase_completato
if "%FASE:~0,11%"=="ripristino " goto fase_ripristino
if "%FASE:~0,8%"=="fallito " goto fase_fallito
:nessuna_fase
rem Nothing prepared, or an update that ended just before its lock went.
rmdir /s /q "%QM_STAGING%" 2>nul
rmdir /s /q "%LOCK_DIR%" 2>nul
goto fine_riuscita

:fase_pronto
call :attendi_programma
if not exist "%QM_STAGING%\%NOME_LAUNCHER%" goto staging_mancante
if not exist "%QM_STAGING%\_internal\" goto staging_mancante
rem Copies left by an older update are not this one's to restore.
del /f /q "%LAUNCHER%.bak" "%LAUNCHER%.bak.tmp" "%CONFERMA%" >nul 2>&1
if exist "%RUNTIME%.bak\" rmdir /s /q "%RUNTIME%.bak"
call :passo pronto
call :fase scambio
goto ciclo
:staging_mancante
call :fase "fallito estrazione"
goto ciclo

:fase_scambio
rem The new runtime in place of the old one, then the new launcher over a copy of the old one
rem in one move, so that there is always a launcher.
if not exist "%QM_STAGING%\_internal\" goto scambio_launcher
if exist "%RUNTIME%\" if not exist "%RUNTIME%.bak\" move /y "%RUNTIME%" "%RUNTIME%.bak" >nul 2>&1
call :passo runtime_da_parte
if exist "%RUNTIME%\" if not exist "%RUNTIME%.bak\" goto scambio_bloccato
if not exist "%RUNTIME%\" move /y "%QM_STAGING%\_internal" "%RUNTIME%" >nul 2>&1
if not exist "%RUNTIME%\" goto scambio_fallito
:scambio_launcher
call :passo runtime_nuovo
if not exist "%QM_STAGING%\%NOME_LAUNCHER%" goto scambio_fatto
if exist "%LAUNCHER%.bak" goto launcher_da_parte
if not exist "%LAUNCHER%" goto launcher_da_parte
copy /y /b "%LAUNCHER%" "%LAUNCHER%.bak.tmp" >nul 2>&1
if not exist "%LAUNCHER%.bak.tmp" goto scambio_fallito
call :passo launcher_copiato
move /y "%LAUNCHER%.bak.tmp" "%LAUNCHER%.bak" >nul 2>&1
if not exist "%LAUNCHER%.bak" goto scambio_fallito
:launcher_da_parte
call :passo launcher_da_parte
set "TENTATIVI=0"
:riprova_launcher
move /y "%QM_STAGING%\%NOME_LAUNCHER%" "%LAUNCHER%" >nul 2>&1
if not exist "%QM_STAGING%\%NOME_LAUNCHER%" goto scambio_fatto
set /a TENTATIVI+=1
if %TENTATIVI% GEQ %MAX_TENTATIVI% goto scambio_bloccato
call :battito
ping -n 2 127.0.0.1 >nul
goto riprova_launcher
:scambio_fatto
call :fase verifica
goto ciclo
:scambio_bloccato
call :fase "ripristino bloccato"
goto ciclo
:scambio_fallito
call :fase "ripristino estrazione"
goto ciclo

:fase_verifica
rem The new build must not find the package and install it again.
del /f /q "%QM_PACCHETTO%" "%QM_PACCHETTO%.sha256" >nul 2>&1
call :passo pacchetto_tolto
if exist "%CONFERMA%" goto verifica_riuscita
set "QUILLMERE_CONFERMA_AVVIO=%CONFERMA%"
start "" /D "%APP_DIR%" "%LAUNCHER%"
set "QUILLMERE_CONFERMA_AVVIO="
call :passo nuovo_avviato
set "ATTESE=0"
:attendi_conferma
if exist "%CONFERMA%" goto verifica_riuscita
if %ATTESE% GEQ %ATTESA_CONFERMA% goto verifica_fallita
call :battito
ping -n 2 127.0.0.1 >nul
set /a ATTESE+=1
goto attendi_conferma
:verifica_riuscita
call :fase completato
goto ciclo
:verifica_fallita
call :fase "ripristino avvio"
goto ciclo

:fase_completato
call :passo completato
del /f /q "%LAUNCHER%.bak" >nul 2>&1
if exist "%RUNTIME%.bak\" rmdir /s /q "%RUNTIME%.bak"
call :passo vecchio_tolto
call :pulisci
goto fine_riuscita

:fase_ripristino
rem The old tree back, from wherever the swap stopped.
set "MOTIVO=%FASE:~11%"
if not exist "%RUNTIME%.bak\" goto ripristina_launcher
if exist "%RUNTIME%\" rmdir /s /q "%RUNTIME%"
call :passo runtime_nuovo_tolto
move /y "%RUNTIME%.bak" "%RUNTIME%" >nul 2>&1
:ripristina_launcher
call :passo runtime_ripristinato
if not exist "%LAUNCHER%.bak" goto ripristinato
rem A launcher that never left the staging folder: the one in place is the old one.
if exist "%QM_STAGING%\%NOME_LAUNCHER%" del /f /q "%LAUNCHER%.bak" >nul 2>&1
if not exist "%LAUNCHER%.bak" goto ripristinato
move /y "%LAUNCHER%.bak" "%LAUNCHER%" >nul 2>&1
if not exist "%LAUNCHER%.bak" goto ripristinato
rem A new launcher still running cannot be replaced, only renamed.
move /y "%LAUNCHER%" "%LAUNCHER%.fallito" >nul 2>&1
move /y "%LAUNCHER%.bak" "%LAUNCHER%" >nul 2>&1
del /f /q "%LAUNCHER%.fallito" >nul 2>&1
:ripristinato
call :fase "fallito %MOTIVO%"
goto ciclo

:fase_fallito
set "MOTIVO=%FASE:~8%"
rem What this update wrote goes first: on a full disk the log needs that room.
rmdir /s /q "%QM_STAGING%" 2>nul
del /f /q "%QM_PACCHETTO%" "%QM_PACCHETTO%.sha256" >nul 2>&1
if "%MOTIVO%"=="bloccato" goto log_bloccato
if "%MOTIVO%"=="avvio" goto log_avvio
>>"%LOG_FALLITO%" echo %DATE% %TIME% - Aggiornamento: zip non valido o estrazione fallita.
>>"%LOG_FALLITO%" echo Controlla che sul sito sia caricato Quillmere.zip (pacchetto cartella).
goto log_scritto
:log_bloccato
>>"%LOG_FALLITO%" echo %DATE% %TIME% - Aggiornamento NON completato: exe ancora bloccato.
>>"%LOG_FALLITO%" echo Chiudi TUTTE le finestre di Quillmere e riavvia.
goto log_scritto
:log_avvio
>>"%LOG_FALLITO%" echo %DATE% %TIME% - Aggiornamento annullato: la nuova versione non si e' avviata.
>>"%LOG_FALLITO%" echo Ripristinata la versione precedente.
:log_scritto
>>"%LOG_FALLITO%" echo.
start "" notepad "%LOG_FALLITO%"
call :pulisci
goto fine_fallita

:fine_riuscita
(goto) 2>nul & del /f /q "%~f0" & exit /b 0
rem Dove (goto) non e' capito, la riga seguente cancella lo script e chiude.
del /f /q "%~f0" & exit /b 0
:fine_fallita
(goto) 2>nul & del /f /q "%~f0" & exit /b 1
del /f /q "%~f0" & exit /b 1

rem Tests stop the script at one named step, as a kill there would: the interpreter ends.
:passo
if "%QUILLMERE_PROVA_INTERRUZIONE%"=="%~1" exit 9
exit /b 0

:fase
>"%STATO%.tmp" echo %~1
move /y "%STATO%.tmp" "%STATO%" >nul
exit /b 0

rem This script's interpreter as "PID START" (start in file time), where PowerShell can tell;
rem else "? TOKEN": such an owner is alive while its heartbeat in the lock folder moves.
:chi_sono
set "IO="
for /f "usebackq tokens=1,2" %%a in (`powershell -NoProfile -NonInteractive -Command "$s=Get-CimInstance Win32_Process -Filter ('ProcessId='+$PID); $c=Get-CimInstance Win32_Process -Filter ('ProcessId='+$s.ParentProcessId); $q=Get-CimInstance Win32_Process -Filter ('ProcessId='+$c.ParentProcessId); if ($q) { '{0} {1}' -f $q.ProcessId,$q.CreationDate.ToFileTimeUtc() }" 2^>nul`) do set "IO=%%a %%b"
rem /c: keeps the space inside the pattern: without it findstr reads two patterns.
if defined IO echo %IO%| findstr /r /x /c:"[0-9][0-9]* [0-9][0-9]*" >nul 2>&1
if defined IO if errorlevel 1 set "IO="
if not defined IO set "IO=? %RANDOM%%RANDOM%%RANDOM%"
exit /b 0

:battito
set /a BATTITO+=1
>"%LOCK_DIR%\battito" echo %BATTITO%
exit /b 0

rem One update at a time; 1 when another one runs. The lock of an owner that is gone is taken
rem over with its update.
:prendi_lock
(call )
mkdir "%LOCK_DIR%" 2>nul
if not errorlevel 1 goto lock_mio
set "PROPRIETARIO="
if exist "%LOCK_DIR%\proprietario" set /p PROPRIETARIO=<"%LOCK_DIR%\proprietario"
if defined PROPRIETARIO goto lock_controlla
rem An owner that has only just made the folder writes itself in at once.
ping -n 3 127.0.0.1 >nul
if exist "%LOCK_DIR%\proprietario" set /p PROPRIETARIO=<"%LOCK_DIR%\proprietario"
if not defined PROPRIETARIO set "PROPRIETARIO=? nessuno"
:lock_controlla
call :proprietario_vivo
if not errorlevel 1 exit /b 1
if not exist "%LOCK_DIR%\" mkdir "%LOCK_DIR%" 2>nul
call :scrivi_proprietario
rem Two that take over at once: the last one written goes on.
ping -n 2 127.0.0.1 >nul
set "LETTO="
if exist "%LOCK_DIR%\proprietario" set /p LETTO=<"%LOCK_DIR%\proprietario"
if not "%LETTO%"=="%IO%" exit /b 1
exit /b 0
:lock_mio
call :scrivi_proprietario
exit /b 0

:scrivi_proprietario
>"%LOCK_DIR%\proprietario.tmp" echo %IO%
move /y "%LOCK_DIR%\proprietario.tmp" "%LOCK_DIR%\proprietario" >nul
exit /b 0

rem 0 when the owner in PROPRIETARIO still runs: the same process id with the same start, or
rem an owner of unknown id whose heartbeat moved.
:proprietario_vivo
set "P_PID="
set "P_INIZIO="
for /f "tokens=1,2" %%a in ("%PROPRIETARIO%") do set "P_PID=%%a" & set "P_INIZIO=%%b"
if "%P_PID%"=="?" goto vivo_dal_battito
tasklist /FI "PID eq %P_PID%" /NH 2>nul | find " %P_PID% " >nul
if errorlevel 1 exit /b 1
powershell -NoProfile -NonInteractive -Command "$p=Get-CimInstance Win32_Process -Filter 'ProcessId=%P_PID%'; if ($p -and $p.CreationDate.ToFileTimeUtc() -eq %P_INIZIO%) { exit 0 } else { exit 1 }" >nul 2>&1
if errorlevel 1 exit /b 1
exit /b 0
:vivo_dal_battito
set "PRIMO="
set "SECONDO="
if exist "%LOCK_DIR%\battito" set /p PRIMO=<"%LOCK_DIR%\battito"
ping -n 16 127.0.0.1 >nul
if exist "%LOCK_DIR%\battito" set /p SECONDO=<"%LOCK_DIR%\battito"
if "%PRIMO%"=="%SECONDO%" exit /b 1
exit /b 0

:attendi_programma
tasklist /FI "PID eq %PID_ATTESO%" /NH 2>nul | find " %PID_ATTESO% " >nul
if errorlevel 1 exit /b 0
call :battito
ping -n 2 127.0.0.1 >nul
goto attendi_programma

:pulisci
rmdir /s /q "%QM_STAGING%" 2>nul
del /f /q "%QM_PACCHETTO%" "%QM_PACCHETTO%.sha256" "%CONFERMA%" "%STATO%.tmp" >nul 2>&1
del /f /q "%STATO%" >nul 2>&1
call :passo stato_tolto
rmdir /s /q "%LOCK_DIR%" 2>nul
exit /b 0
