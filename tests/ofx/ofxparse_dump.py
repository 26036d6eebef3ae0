"""Reads an OFX file with ofxparse and prints what it read as JSON: one entry
per account with its transactions (id, type, date and time in UTC, amount as
decimal text, payee, memo, check number). Exits non-zero when ofxparse fails.
"""
import json
import sys

from ofxparse import OfxParser


def main(path):
    with open(path, "rb") as f:
        ofx = OfxParser.parse(f, fail_fast=True)
    accounts = []
    for account in ofx.accounts:
        statement = account.statement
        accounts.append({
            "account_id": account.account_id,
            "currency": getattr(statement, "currency", ""),
            "discarded": len(getattr(statement, "discarded_entries", [])),
            "transactions": [{
                "id": t.id,
                "type": t.type,
                "date": t.date.strftime("%Y-%m-%d %H:%M:%S") if t.date else "",
                "amount": str(t.amount),
                "payee": t.payee,
                "memo": t.memo,
                "checknum": t.checknum,
            } for t in statement.transactions],
        })
    json.dump({"accounts": accounts}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
