#!/usr/bin/env python3
"""Writes a realistic owner snapshot for the LAN server benchmark: 5 000 records spread over the
five module tables, an owner and one collaborator account, and one invitation.

Usage: lan_server_snapshot.py OUT_SNAPSHOT_JSON OUT_CREDENTIALS_JSON
The collaborator's PIN and password are stored as real PBKDF2-SHA-256 (600 000 iterations)
hashes; the credentials file gives the benchmark's client the invitation code, PIN and password."""
import hashlib
import json
import os
import random
import sys
import time
import uuid

rng = random.Random(47820)
NOW_MS = int(time.time() * 1000)


def iso(ms):
    return time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(ms / 1000)) + ".%03dZ" % (ms % 1000)


def date_fr(ms):
    return time.strftime("%d/%m/%Y", time.gmtime(ms / 1000))


def meta(code_prefix, n):
    created = NOW_MS - rng.randint(0, 700) * 86_400_000
    return {
        "id": str(uuid.UUID(int=rng.getrandbits(128), version=4)),
        "op_uuid": str(uuid.UUID(int=rng.getrandbits(128), version=4)),
        "version_enregistrement": rng.randint(1, 6),
        "cree_le": iso(created),
        "modifie_le": iso(created + rng.randint(0, 86_400_000)),
        "est_formation": False,
        "est_exemple": False,
    }, created


def vaccination(n):
    rec, t = meta("VAC", n)
    q, pu = rng.randint(1, 3), rng.choice([0, 1500, 2500, 5000])
    verse = rng.choice([0, q * pu])
    rec.update({
        "code_vaccin": "VAC-%05d" % n, "date_injection": date_fr(t), "date_rappel": date_fr(t + 30 * 86_400_000),
        "nom_vaccin": rng.choice(["BCG + Polio 0 (Naissance)", "Penta 1 + Polio 1 + PCV13 + Rota (6 sem.)",
                                  "Penta 2 + Polio 2 + PCV13 + Rota (10 sem.)", "Penta 3 + Polio 3 + VPI (14 sem.)",
                                  "Rougeole 1 + Fièvre Jaune + Vit. A (9 mois)",
                                  "Rappel Rougeole 2 + Méningite (15–18 mois)"]),
        "centre_sante": rng.choice(["PMI de Bacongo", "CSI Moungali", "Clinique Albert Leyono", "Hôpital de Talangaï"]),
        "numero_lot": "LOT-%d / %d mois" % (rng.randint(1000, 9999), rng.randint(0, 24)),
        "quantite": q, "prix_unitaire": pu, "montant_total": q * pu, "montant_verse": verse,
        "reste_a_payer": q * pu - verse,
        "statut": rng.choice(["Administré & Validé", "Programmé — À venir", "Rappel imminent", "Reporté (fièvre)"]),
        "observations": "Température 37,%d °C, léger gonflement au point d'injection, paracétamol pédiatrique 2,5 ml."
                        % rng.randint(0, 9),
    })
    return rec


def croissance(n):
    rec, t = meta("CRO", n)
    q, pu = rng.randint(0, 8), rng.choice([0, 2000, 3500])
    rec.update({
        "code_mesure": "CRO-%05d" % n, "date_mesure": date_fr(t), "age_bebe": "%d mois" % rng.randint(0, 24),
        "poids_kg": round(rng.uniform(2.8, 13.5), 2), "taille_cm": round(rng.uniform(48, 92), 1),
        "perimetre_cranien_cm": round(rng.uniform(33, 49), 1),
        "etape_eveil": rng.choice(["Sourire réponse & suivi du regard", "Tient sa tête & gazouille",
                                   "Se retourne & attrape ses jouets", "Position assise sans appui",
                                   "Premières dents & quatre pattes", "Se met debout & premiers pas",
                                   "Premiers mots & jeux d'imitation"]),
        "quantite": q, "prix_unitaire": pu, "montant_total": q * pu,
        "statut": rng.choice(["Courbe normale OMS", "Excellente progression", "À surveiller (poids)",
                              "Avis pédiatre conseillé"]),
        "observations": "Sommeil régulier, tonus correct, poussée dentaire en cours.",
    })
    return rec


def alimentation(n):
    rec, t = meta("ALI", n)
    q, pu = rng.randint(1, 10), rng.choice([250, 500, 1000])
    rec.update({
        "code_repas": "ALI-%05d" % n, "date_repas": date_fr(t),
        "type_alimentation": rng.choice(["Allaitement maternel exclusif", "Lait infantile (Biberon 1er/2e âge)",
                                         "Bouillie enrichie (maïs/soja/arachide)", "Purée légumes & fruits frais",
                                         "Repas familial mixé + protéines"]),
        "detail_menu": "Biberon 150 ml à 7 h, bouillie de maïs à 12 h, purée de patate douce à 18 h",
        "tolerance_bebe": rng.choice(["Très bien toléré", "Appétit moyen", "Refus / Régurgitation",
                                      "Réaction à signaler"]),
        "quantite": q, "prix_unitaire": pu, "montant_total": q * pu,
        "statut": rng.choice(["Adopté — Validé", "Nouvel aliment testé", "Transition sevrage", "À éviter"]),
        "observations": "Eau minérale, vitamine D 400 UI, pas de coliques.",
    })
    return rec


def rendez_vous(n):
    rec, t = meta("RDV", n)
    rec.update({
        "code_rdv": "RDV-%05d" % n, "date_rdv": date_fr(t),
        "nom_praticien": rng.choice(["Dr Mbemba", "PMI Poto-Poto", "Sage-femme Okemba", "Urgences CHU"]),
        "type_consultation": rng.choice(["Visite mensuelle pédiatre", "Consultation PMI / Vaccination",
                                         "Urgence fièvre / toux / palu", "Contrôle ORL / Dentaire",
                                         "Pharmacie garde / Sage-femme"]),
        "telephone": "+242 06 %03d %02d %02d" % (rng.randint(0, 999), rng.randint(0, 99), rng.randint(0, 99)),
        "motif_diagnostic": "Contrôle de routine, croissance harmonieuse",
        "statut": rng.choice(["Effectué — RAS", "Rendez-vous confirmé", "Traitement en cours", "Contact urgence 24h/24"]),
        "observations": "Sirop paracétamol 15 mg/kg, revoir dans un mois.",
    })
    return rec


def budget(n):
    rec, t = meta("CAI", n)
    rec.update({
        "numero_piece": "CAI-%05d" % n, "date_operation": date_fr(t),
        "type_operation": rng.choice(["Couches, Lingettes & Hygiène", "Lait infantile & Alimentation",
                                      "Consultation pédiatre & Vaccins", "Pharmacie, Vitamines & Soins",
                                      "Layette, Vêtements & Puériculture", "Budget / Participation familiale"]),
        "libelle_operation": rng.choice(["Paquet de couches taille 3", "Boîte de lait 1er âge", "Sirop", "Body coton"]),
        "montant": rng.choice([1500, 3500, 7500, 12000, 25000]),
        "mode_paiement": rng.choice(["Espèces", "MTN Mobile Money", "Airtel Money", "Orange Money", "Wave",
                                     "Carte / Virement"]),
        "reference_suivi": rng.choice(["Pharmacie du Plateau", "Marché Total", "Supermarché Casino", ""]),
    })
    return rec


def secret_hash(secret, salt_hex):
    return hashlib.pbkdf2_hmac("sha256", secret.encode("utf-8"), bytes.fromhex(salt_hex), 600_000).hex()


def main():
    out_snapshot, out_credentials = sys.argv[1], sys.argv[2]
    makers = [("vaccinations_bebe", vaccination), ("croissance_eveil_bebe", croissance),
              ("alimentation_bebe", alimentation), ("consultations_pediatrie_bebe", rendez_vous),
              ("budget_depenses_bebe", budget)]
    par_table = int(os.environ.get("KALIXO_BENCH_PAR_TABLE", "1000"))
    tables = {name: [make(i + 1) for i in range(par_table)] for name, make in makers}

    salt = "%032x" % rng.getrandbits(128)
    pin, password = "482913", "motdepasse-banc"
    collaborator = {
        "id": str(uuid.uuid4()), "identifiant": "infirmiere", "nom_affiche": "infirmiere",
        "nom_complet": "Infirmière de garde", "role": "gestionnaire", "sel_hex": salt,
        "pin_hash_hex": secret_hash(pin, salt), "mot_de_passe_hash_hex": secret_hash(password, salt),
        "actif": True, "premier_acces": False, "telephone_whatsapp": "+242061234567", "cree_le": iso(NOW_MS),
    }
    owner_salt = "%032x" % rng.getrandbits(128)
    owner = {"id": str(uuid.uuid4()), "identifiant": "Maman", "nom_affiche": "Maman", "nom_complet": "Maman",
             "role": "proprietaire", "sel_hex": owner_salt, "pin_hash_hex": secret_hash("111111", owner_salt),
             "actif": True, "cree_le": iso(NOW_MS)}
    code = "%06d" % rng.randint(0, 999_999)
    invitation = {"code": code, "collaborateur_id": collaborator["id"], "identifiant": "infirmiere",
                  "nom_complet": collaborator["nom_complet"], "telephone_whatsapp": "+242061234567",
                  "lien_local": "", "cree_le": iso(NOW_MS), "expire_le": iso(NOW_MS + 900_000),
                  "expire_le_ms": NOW_MS + 900_000, "statut": "active"}
    snapshot = {"app_nom": "KALIXO", "app_version": "1.0.1", "identifiant_paquet": "com.kalixo.nidora",
                "structure": {"nomOrganisme": "Crèche Les Lucioles", "devise": "FCFA", "paysCode": "CG"},
                "comptes": [owner, collaborator], "invitations": [invitation], "tables": tables,
                "tombstones": []}
    with open(out_snapshot, "w", encoding="utf-8") as f:
        json.dump(snapshot, f, ensure_ascii=False, separators=(",", ":"))
    with open(out_credentials, "w", encoding="utf-8") as f:
        json.dump({"identifiant": "infirmiere", "code": code, "pin": pin, "mot_de_passe": password}, f)


if __name__ == "__main__":
    main()
