#!/usr/bin/env python3
"""A scripted TDS 7.4 server for tests, speaking enough of the protocol for
the FreeTDS ODBC driver: pre-login without encryption, LOGIN7 with success or
a login error, SQL batches, and the RPCs sp_executesql / sp_prepexec /
sp_execute / sp_unprepare.  Answers come from a JSON script:

  {"database": "Shop",
   "logins": {"sa": "secret"},
   "responses": [
     {"match": "regex on the statement", "params": ["optional", "bound values"],
      "columns": [["name", "nvarchar"], ["id", "int"]], "rows": [["a", 1], [null, 2]]},
     {"match": "...", "error": {"number": 208, "message": "Invalid object name 'x'."}}]}

With "catalogue" (see catalogue_model.py) the peer also answers the
catalogue statements of Doxtera from a generated model.  Statements that
match nothing succeed without rows.  "delay_ms" holds every answer back
that long, as a distant server would; a response's own "delay_ms" holds
back only the answer to its statement, "slow" ([{"match": regex,
"delay_ms": n}, ...]) the answer to every statement a pattern matches,
the catalogue's too (with "while_file": a path, only while that file
exists), and "login_delay_ms" the answer to the sign-in.  "port" listens on that port (a restarted server).  It listens on
127.0.0.1 only, prints "PORT <n>" once ready, and appends every statement
it receives, with its bound values, as one JSON line to the file named by
--log: one line per request, so the lines other than logins count the round
trips.  Only loopback is ever used.
"""
import json
import os
import re
import socket
import struct
import sys
import threading
import time

import catalogue_model

PRELOGIN, LOGIN7, SQLBATCH, RPC, REPLY, ATTENTION = 0x12, 0x10, 0x01, 0x03, 0x04, 0x06
DONE_MORE, DONE_ERROR, DONE_COUNT = 0x01, 0x02, 0x10
COLLATION = bytes([0x09, 0x04, 0xD0, 0x00, 0x34])  # Latin1_General_CI_AS
# One statement at a time reaches the catalogue and the log, whatever the
# sessions.
LOCK = threading.Lock()
PROC_NAMES = {10: "sp_executesql", 11: "sp_prepare", 12: "sp_execute", 13: "sp_prepexec",
              15: "sp_unprepare"}


def ucs2(text):
    return text.encode("utf-16-le")


def b_varchar(text):
    return bytes([len(text)]) + ucs2(text)


def us_varchar(text):
    return struct.pack("<H", len(text)) + ucs2(text)


def done(token, status=0, count=0, curcmd=0xC1):
    return bytes([token]) + struct.pack("<HHQ", status, curcmd, count)


def error_token(number, message, state=1, severity=16):
    body = struct.pack("<IBB", number, state, severity) + us_varchar(message)
    body += b_varchar("tds-peer") + b_varchar("") + struct.pack("<I", 1)
    return bytes([0xAA]) + struct.pack("<H", len(body)) + body


def env_change(kind, new, old=""):
    body = bytes([kind]) + b_varchar(new) + b_varchar(old)
    return bytes([0xE3]) + struct.pack("<H", len(body)) + body


def result_set(columns, rows):
    out = bytearray([0x81]) + struct.pack("<H", len(columns))
    for name, kind in columns:
        out += struct.pack("<IH", 0, 0x0001)  # user type, nullable
        if kind == "int":
            out += bytes([0x26, 4])
        else:
            out += bytes([0xE7]) + struct.pack("<H", 8000) + COLLATION
        out += b_varchar(name)
    for row in rows:
        out += bytes([0xD1])
        for (name, kind), value in zip(columns, row):
            if kind == "int":
                out += bytes([0]) if value is None else bytes([4]) + struct.pack("<i", value)
            elif value is None:
                out += struct.pack("<H", 0xFFFF)
            else:
                data = ucs2(str(value))
                out += struct.pack("<H", len(data)) + data
    return bytes(out)


class Reader:
    def __init__(self, data, pos=0):
        self.data, self.pos = data, pos

    def take(self, n):
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def b_varchar(self):
        return self.take(self.u8() * 2).decode("utf-16-le")

    def skip_all_headers(self):
        self.pos += struct.unpack("<I", self.data[self.pos:self.pos + 4])[0]

    def plp(self):
        total = struct.unpack("<Q", self.take(8))[0]
        if total == 0xFFFFFFFFFFFFFFFF:
            return None
        out = b""
        while True:
            n = self.u32()
            if n == 0:
                return out
            out += self.take(n)

    def value(self):
        """One TYPE_INFO and its value, as Python data."""
        t = self.u8()
        if t in (0x26, 0x68, 0x6D):  # INTN, BITN, FLTN
            self.u8()
            n = self.u8()
            raw = self.take(n)
            if n == 0:
                return None
            if t == 0x6D:
                return struct.unpack("<d" if n == 8 else "<f", raw)[0]
            return int.from_bytes(raw, "little", signed=True)
        if t in (0x30, 0x34, 0x38, 0x7F, 0x32):  # fixed integers and bit
            n = {0x30: 1, 0x34: 2, 0x38: 4, 0x7F: 8, 0x32: 1}[t]
            return int.from_bytes(self.take(n), "little", signed=True)
        if t in (0xE7, 0xEF, 0xA7, 0xAF, 0xA5, 0xAD):  # n/var/char, var/binary
            maxlen = self.u16()
            if t in (0xE7, 0xEF, 0xA7, 0xAF):
                self.take(5)
            if maxlen == 0xFFFF:
                raw = self.plp()
            else:
                n = self.u16()
                raw = None if n == 0xFFFF else self.take(n)
            if raw is None:
                return None
            if t in (0xE7, 0xEF):
                return raw.decode("utf-16-le")
            return raw.decode("utf-8", "replace") if t in (0xA7, 0xAF) else raw.hex()
        if t in (0x63, 0x23):  # NTEXT, TEXT
            self.u32()
            self.take(5)
            n = self.u32()
            if n == 0xFFFFFFFF:
                return None
            raw = self.take(n)
            return raw.decode("utf-16-le" if t == 0x63 else "utf-8", "replace")
        raise ValueError("parameter type 0x%02x is not known to the peer" % t)


class Session(threading.Thread):
    def __init__(self, conn, script, log):
        super().__init__(daemon=True)
        self.conn, self.script, self.log = conn, script, log
        self.handles = {}
        self.delay = script.get("delay_ms", 0) / 1000.0

    # -- packets ----------------------------------------------------------
    def read_message(self):
        kind, payload = None, b""
        while True:
            header = self.recv_exact(8)
            if header is None:
                return None, None
            kind = header[0]
            length = struct.unpack(">H", header[2:4])[0]
            payload += self.recv_exact(length - 8)
            if header[1] & 0x01:
                return kind, payload

    def recv_exact(self, n):
        data = b""
        while len(data) < n:
            chunk = self.conn.recv(n - len(data))
            if not chunk:
                return None
            data += chunk
        return data

    def send(self, payload, kind=REPLY):
        size = 4096 - 8
        chunks = [payload[i:i + size] for i in range(0, len(payload), size)] or [b""]
        for i, chunk in enumerate(chunks):
            status = 0x01 if i == len(chunks) - 1 else 0x00
            header = struct.pack(">BBHHBB", kind, status, len(chunk) + 8, 0, (i + 1) % 256, 0)
            self.conn.sendall(header + chunk)

    # -- protocol ---------------------------------------------------------
    def run(self):
        try:
            while True:
                kind, payload = self.read_message()
                if kind is None:
                    return
                if kind == PRELOGIN:
                    self.send(self.prelogin_reply())
                elif kind == LOGIN7:
                    if not self.login(payload):
                        return
                elif kind in (SQLBATCH, RPC) and self.delay:
                    time.sleep(self.delay)
                if kind == SQLBATCH:
                    r = Reader(payload)
                    r.skip_all_headers()
                    sql = payload[r.pos:].decode("utf-16-le")
                    self.send(self.answer(sql, [], rpc=False))
                elif kind == RPC:
                    self.send(self.rpc(payload))
                elif kind == ATTENTION:
                    self.send(done(0xFD, 0x20))
        except (ConnectionError, OSError):
            pass
        finally:
            self.conn.close()
            if self.script.get("_catalogue"):
                with LOCK:
                    self.script["_catalogue"].ended(self)

    def prelogin_reply(self):
        options = [(0x00, bytes([15, 0, 0x07, 0xD0, 0, 0])),  # version
                   (0x01, bytes([0x02])),                     # encryption not supported
                   (0x02, bytes([0])),                        # instance
                   (0x03, b""),                               # thread id
                   (0x04, bytes([0]))]                        # MARS off
        offset = len(options) * 5 + 1
        head, body = b"", b""
        for token, data in options:
            head += struct.pack(">BHH", token, offset + len(body), len(data))
            body += data
        return head + b"\xff" + body

    def login(self, payload):
        def field(at):
            offset, length = struct.unpack("<HH", payload[at:at + 4])
            return payload[offset:offset + length * 2]
        user = field(40).decode("utf-16-le")
        password = bytes((((b ^ 0xA5) >> 4) | (((b ^ 0xA5) << 4) & 0xF0)) for b in field(44))
        password = password.decode("utf-16-le")
        database = field(68).decode("utf-16-le")
        # A test peer: the password is logged so tests can see what arrived.
        self.record({"login": user, "password": password, "database": database})
        time.sleep(self.script.get("login_delay_ms", 0) / 1000.0)
        logins = self.script.get("logins", {})
        if user not in logins or logins[user] != password:
            self.send(error_token(18456, "Login failed for user '%s'." % user, 1, 14) +
                      done(0xFD, DONE_ERROR))
            return False
        wanted = self.script.get("database", database)
        if database and database.lower() != wanted.lower():
            self.send(error_token(4060, 'Cannot open database "%s" requested by the login. '
                                        "The login failed." % database, 1, 11) +
                      done(0xFD, DONE_ERROR))
            return False
        ack = bytes([1]) + bytes([0x74, 0x00, 0x00, 0x04]) + b_varchar("tds-peer") + bytes([15, 0, 0, 1])
        self.send(env_change(1, wanted, "master") + env_change(4, "4096", "4096") +
                  bytes([0xAD]) + struct.pack("<H", len(ack)) + ack + done(0xFD))
        return True

    def rpc(self, payload):
        r = Reader(payload)
        r.skip_all_headers()
        name_len = r.u16()
        proc = PROC_NAMES.get(r.u16(), "?") if name_len == 0xFFFF else r.take(name_len * 2).decode("utf-16-le")
        r.u16()  # option flags
        params = []
        while r.pos < len(payload):
            r.b_varchar()
            r.u8()  # status flags
            params.append(r.value())
        if proc == "sp_unprepare":
            self.record({"rpc": proc})
            return bytes([0x79]) + struct.pack("<i", 0) + done(0xFE)
        if proc == "sp_prepexec":
            handle = len(self.handles) + 1
            self.handles[handle] = params[2]
            body = self.answer(params[2], params[3:], rpc=True)
            ret = bytes([0xAC]) + struct.pack("<H", 0) + b_varchar("@handle") + bytes([1])
            ret += struct.pack("<IH", 0, 0) + bytes([0x26, 4, 4]) + struct.pack("<i", handle)
            return body + bytes([0x79]) + struct.pack("<i", 0) + ret + done(0xFE)
        if proc == "sp_execute":
            body = self.answer(self.handles.get(params[0], ""), params[1:], rpc=True)
        elif proc == "sp_executesql":
            body = self.answer(params[0], params[2:], rpc=True)
        else:
            body = self.answer("EXEC " + proc, params, rpc=True)
        return body + bytes([0x79]) + struct.pack("<i", 0) + done(0xFE)

    def answer(self, sql, params, rpc):
        self.record({"sql": sql, "params": params})
        final = 0xFF if rpc else 0xFD
        for rule in self.script.get("slow", []):
            if "while_file" in rule and not os.path.exists(rule["while_file"]):
                continue
            if re.search(rule["match"], sql, re.IGNORECASE | re.DOTALL):
                time.sleep(rule["delay_ms"] / 1000.0)
        catalogue = self.script.get("_catalogue")
        try:
            with LOCK:
                known = catalogue.answer(sql, params, self) if catalogue else None
        except catalogue_model.ServerError as e:
            return error_token(e.number, e.message) + \
                done(final, DONE_ERROR | (DONE_MORE if rpc else 0))
        if known is not None:
            columns, rows = known
            return result_set(columns, rows) + \
                done(final, DONE_COUNT | (DONE_MORE if rpc else 0), len(rows))
        for response in self.script.get("responses", []):
            if not re.search(response["match"], sql, re.IGNORECASE | re.DOTALL):
                continue
            if "params" in response and response["params"] != params:
                continue
            if "delay_ms" in response:  # a statement the server is slow to answer
                time.sleep(response["delay_ms"] / 1000.0)
            if "error" in response:
                e = response["error"]
                return error_token(e.get("number", 50000), e["message"]) + \
                    done(final, DONE_ERROR | (DONE_MORE if rpc else 0))
            rows = response.get("rows", [])
            return result_set(response["columns"], rows) + \
                done(final, DONE_COUNT | (DONE_MORE if rpc else 0), len(rows))
        return done(final, DONE_MORE if rpc else 0)

    def record(self, entry):
        if self.log:
            with LOCK:
                with open(self.log, "a", encoding="utf-8") as f:
                    f.write(json.dumps(entry, ensure_ascii=False) + "\n")


def main():
    args = sys.argv[1:]
    log = None
    if "--log" in args:
        i = args.index("--log")
        log = args[i + 1]
        del args[i:i + 2]
    with open(args[0], encoding="utf-8") as f:
        script = json.load(f)
    if "catalogue" in script:
        options = dict(script["catalogue"])
        refuse = options.pop("refuse", [])
        script["_catalogue"] = catalogue_model.Catalogue(
            catalogue_model.generate(**options), refuse)
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", int(script.get("port", 0))))
    server.listen(8)
    print("PORT %d" % server.getsockname()[1], flush=True)
    while True:
        conn, _ = server.accept()
        Session(conn, script, log).start()


if __name__ == "__main__":
    main()
