#!/usr/bin/env python3
"""Times CPython on a portfolio file: json.load, then json.dump(indent=2, ensure_ascii=False).

Prints the best of N runs in seconds as the last line ("secondi=<s>")."""
import json
import os
import sys
import time


def main():
    percorso = sys.argv[1]
    ripetizioni = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    uscita = percorso + ".py.json"
    migliore = None
    for _ in range(ripetizioni):
        inizio = time.perf_counter()
        with open(percorso, encoding="utf-8") as f:
            dati = json.load(f)
        with open(uscita, "w", encoding="utf-8") as f:
            json.dump(dati, f, indent=2, ensure_ascii=False)
        durata = time.perf_counter() - inizio
        migliore = durata if migliore is None else min(migliore, durata)
    os.remove(uscita)
    print(f"secondi={migliore:.6f}")


if __name__ == "__main__":
    main()
