#!/usr/bin/env python3
"""Writes the reference vectors of the gestalt ratio and of the team-name rules.

Run once with the reference matcher; the tests read the file it writes and need no Python.
"""
import json
import random
import re
import unicodedata
from difflib import SequenceMatcher

STOP = ["fc", "cf", "sc", "ac", "as", "ss", "us", "calcio", "club", "united", "city", "town",
        "de", "la", "el", "the", "afc", "bk", "if", "fk", "sk", "nk"]
ALIAS = {"paris saint germain": "psg", "stade rennes": "rennes", "inter milano": "inter",
         "internazionale": "inter"}


def norm(t):
    if not t:
        return ""
    s = unicodedata.normalize("NFKD", t)
    s = "".join(c for c in s if not unicodedata.category(c).startswith("M"))
    s = s.lower().replace("/", " ")
    s = re.sub(r"[^a-z0-9\s]", " ", s)
    s = re.sub(r"\b(" + "|".join(STOP) + r")\b", " ", s)
    s = re.sub(r"\s+", " ", s).strip()
    s = re.sub(r"\b(b|ii|2)\s*$", "2", s)
    s = re.sub(r"\s+", " ", s).strip()
    return ALIAS.get(s, s)


def sim(a, b):
    na, nb = norm(a), norm(b)
    if not na or not nb:
        return 0.0
    if na == nb:
        return 1.0
    if na in nb or nb in na:
        return 0.92
    wa, wb = set(na.split()), set(nb.split())
    if (wa & wb) - {"2"} and min(len(wa), len(wb)) <= 2:
        return 0.9
    return SequenceMatcher(None, na, nb).ratio()


NOMI = [
    "Malmö FF", "Malmo", "Beşiktaş", "Besiktas JK", "Fenerbahçe", "Fenerbahce SK",
    "Atlético Madrid", "Atletico de Madrid", "Bayern München", "Bayern Munich",
    "FC København", "FC Copenhagen", "Internazionale", "Inter Milano", "Inter", "Winterthur",
    "AC Milan", "Milan", "Juventus", "Juventus FC", "Paris Saint-Germain", "PSG",
    "Olympique de Marseille", "Marseille", "Stade Rennais", "Stade Rennes", "Rennes",
    "Borussia Mönchengladbach", "B. Monchengladbach", "Wolverhampton Wanderers", "Wolves",
    "Manchester United", "Man Utd", "Manchester City", "Man City", "Sporting CP",
    "Sporting Lisbon", "Dinamo Zagreb", "GNK Dinamo Zagreb", "Crvena Zvezda",
    "Red Star Belgrade", "Legia Warszawa", "Legia Warsaw", "Śląsk Wrocław", "Slask Wroclaw",
    "Ferencváros", "Ferencvarosi TC", "Slavia Praha", "Slavia Prague", "Vitória Guimarães",
    "Vitoria Guimaraes", "São Paulo", "Sao Paulo FC", "Grêmio", "Gremio", "Hellas Verona",
    "Verona", "Sampdoria", "UC Sampdoria", "Real Madrid", "Real Sociedad", "Athletic Bilbao",
    "Athletic Club", "Deportivo La Coruña", "Dep. La Coruna", "Vaajakoski II",
    "FC Vaajakoski/2", "Vaajakoski B", "Vaajakoski", "Stara Lubovna", "Sabinov", "Ñublense",
    "Nublense", "Ølstykke", "Lyngby BK", "IFK Göteborg", "IFK Goteborg", "Djurgårdens IF",
    "Djurgarden", "Hammarby IF", "1. FC Köln", "FC Koln", "Köln", "1899 Hoffenheim",
    "TSG Hoffenheim", "Sint-Truiden", "St. Truiden", "Standard Liège", "Standard Liege",
    "Ludogorets Razgrad", "Ludogorets", "Ħamrun Spartans", "Hamrun Spartans", "ŁKS Łódź",
    "LKS Lodz", "Bodø/Glimt", "Bodo Glimt", "İstanbul Başakşehir", "Istanbul Basaksehir",
    "ＦＣ東京", "FC Tokyo", "Kawasaki Frontale", "Ｋａｗａｓａｋｉ", "Ĳsselmeervogels",
    "IJsselmeervogels", "Ολυμπιακός", "Зенит", "FC United", "The City Club", "Roma",
    "AS Roma", "Lazio", "SS Lazio", "Napoli", "SSC Napoli", "Atalanta", "Atalanta BC",
    "Fiorentina", "ACF Fiorentina", "Torino", "Torino FC", "Bologna FC 1909", "Bologna",
    "Cagliari Calcio", "Cagliari", "Udinese Calcio", "Udinese", "Empoli FC", "Sassuolo",
    "US Sassuolo", "Monza", "AC Monza", "Lecce", "US Lecce", "Frosinone", "Salernitana",
    "Genoa CFC", "Genoa", "Spezia Calcio", "Cremonese", "US Cremonese", "Südtirol",
    "FC Südtirol", "Pro Vercelli", "Virtus Entella", "Entella", "Juventus U23",
    "Juventus Next Gen", "Inter U19", "Milan Primavera", "Roma Primavera", "Chievo",
    "ChievoVerona", "Lugano", "FC Lugano", "Zürich", "FC Zurich", "Grasshopper Club Zürich",
    "Grasshoppers", "Young Boys", "BSC Young Boys", "Servette FC", "Servette",
    "Saint-Étienne", "St Etienne", "Nîmes Olympique", "Nimes", "Göztepe", "Goztepe",
    "Çaykur Rizespor", "Rizespor", "Kasımpaşa", "Kasimpasa", "Vålerenga", "Valerenga",
    "Tromsø IL", "Tromso", "Strømsgodset", "Stromsgodset", "Ørn-Horten", "Orn Horten",
    "Hønefoss BK", "Honefoss", "KÍ Klaksvík", "KI Klaksvik", "Víkingur Reykjavík",
    "Vikingur Reykjavik", "Þróttur", "Throttur", "Stjarnan", "Brøndby IF", "Brondby",
    "Team²", "Team 2", "ﬁorentina", "Ｊｕｖｅｎｔｕｓ", "Straße FC", "Strasse",
]

CURATI = [
    ("Paris Saint-Germain", "PSG"), ("Stade Rennais", "Rennes"), ("Inter", "Winterthur"),
    ("FC Vaajakoski/2", "Vaajakoski II"), ("Vaajakoski B", "Vaajakoski II"),
    ("FC United", "Manchester United"), ("Malmö FF", "Malmo"), ("Real Madrid", "Real Sociedad"),
    ("Beşiktaş", "Besiktas JK"), ("Fenerbahçe", "Fenerbahce SK"),
    ("Atlético Madrid", "Atletico de Madrid"), ("Bayern München", "Bayern Munich"),
    ("FC København", "FC Copenhagen"), ("Borussia Mönchengladbach", "B. Monchengladbach"),
    ("Wolverhampton Wanderers", "Wolves"), ("Legia Warszawa", "Legia Warsaw"),
    ("Śląsk Wrocław", "Slask Wroclaw"), ("Ferencváros", "Ferencvarosi TC"),
    ("Vitória Guimarães", "Vitoria Guimaraes"), ("Deportivo La Coruña", "Dep. La Coruna"),
    ("Ħamrun Spartans", "Hamrun Spartans"), ("ŁKS Łódź", "LKS Lodz"),
    ("İstanbul Başakşehir", "Istanbul Basaksehir"), ("ＦＣ東京", "FC Tokyo"),
    ("Ｋａｗａｓａｋｉ", "Kawasaki Frontale"), ("Ĳsselmeervogels", "IJsselmeervogels"),
    ("Crvena Zvezda", "Red Star Belgrade"), ("Sint-Truiden", "St. Truiden"),
    ("Standard Liège", "Standard Liege"), ("Çaykur Rizespor", "Rizespor"),
    ("Víkingur Reykjavík", "Vikingur Reykjavik"), ("Þróttur", "Throttur"),
    ("Grasshopper Club Zürich", "Grasshoppers"), ("Juventus U23", "Juventus Next Gen"),
    ("Team²", "Team 2"), ("ﬁorentina", "Fiorentina"), ("Ολυμπιακός", "Olympiacos"),
    ("Nîmes Olympique", "Nimes"), ("Saint-Étienne", "St Etienne"), ("Strømsgodset", "Stromsgodset"),
    ("", "Roma"), ("Roma", ""), ("Chievo", "ChievoVerona"), ("Udinese Calcio", "Udinese"),
]


def lungo(r, minimo):
    parti = []
    while len(" ".join(parti)) < minimo:
        parti.append(r.choice(NOMI))
    return " ".join(parti)


# Many rare items beside a few frequent ones: only some items of a long sequence are popular.
MISTO = "".join(chr(0x100 + i) for i in range(300)) + " " * 60 + "e" * 60 + "😀" * 30


def casuale(r, alfabeto, n):
    return "".join(r.choice(alfabeto) for _ in range(n))


def main():
    r = random.Random(20261220)
    righe = []

    coppie = list(CURATI)
    for _ in range(320):
        coppie.append((r.choice(NOMI), r.choice(NOMI)))
    for _ in range(40):
        coppie.append((lungo(r, r.randint(200, 420)), lungo(r, r.randint(200, 420))))
    for _ in range(10):
        base = lungo(r, 230)
        coppie.append((base, base[: r.randint(10, 60)] + " " + lungo(r, 210)))
    for a, b in coppie:
        righe.append({"tipo": "similarita", "a": a, "b": b, "a_norm": norm(a), "b_norm": norm(b),
                      "similarita": sim(a, b).hex()})

    alfabeti = ["ab", "abc ", "abcdefghij", "aaaab", "àèéìòù aeiou", "😀𝔸a b", "xyz0123456789 -"]
    for _ in range(260):
        alf = r.choice(alfabeti)
        a = casuale(r, alf, r.randint(0, 30))
        b = casuale(r, alf, r.randint(0, 30))
        righe.append({"tipo": "rapporto", "a": a, "b": b,
                      "rapporto": SequenceMatcher(None, a, b).ratio().hex()})
    for n in [150, 198, 199, 200, 201, 202, 250, 299, 300, 301, 420, 600]:
        for alf in ["ab", "abc ", "abcdefghij", "aaaab", "😀𝔸a b", "abcdefghijklmnopqrstuvwxyz ",
                    MISTO]:
            a = casuale(r, alf, r.randint(20, 600))
            b = casuale(r, alf, n)
            righe.append({"tipo": "rapporto", "a": a, "b": b,
                          "rapporto": SequenceMatcher(None, a, b).ratio().hex()})
            righe.append({"tipo": "rapporto", "a": b, "b": a,
                          "rapporto": SequenceMatcher(None, b, a).ratio().hex()})
    with open("vettori_gestalt.jsonl", "w", encoding="utf-8") as f:
        for riga in righe:
            f.write(json.dumps(riga, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
