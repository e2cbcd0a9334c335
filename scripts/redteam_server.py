#!/usr/bin/env python3
"""Hostile clients against a real game server, with the figures docs/server.md quotes.

Each scenario starts its own server (build/korveth --server on a free port of 127.0.0.1, with a
storage root of its own) and prints one line of figures:

  waves      waves of 60 players that are placed, then stop reading and go silent while
             holding their sockets: the server's descriptors, sampled from /proc, against
             its link limit
  slowloris  40 connections from 127.0.0.1 that dribble an HTTP header and are opened again
             whenever closed, while 24 newcomers from the same address try to join: how many
             are placed within 10 s, and the ABUSE lines per peer and interval
  slowloris300  the same with 300 sockets, while 35 newcomers from other addresses try
  burst      200 players from one address at once, each with its hello as soon as its upgrade
             is answered, and 240 from 127.0.0.1 at 50 connections a second: how many placed
  silent     newcomers whose hello comes 150 ms after their upgrade, while one address opens
             400 connections a second that upgrade and stay silent, or 40 addresses 10 a second
             each, on --rooms=1 and --rooms=20: how many of 48 join within 10 s, and whether
             any of them was named in an ABUSE line
  career     --career --rooms=5: the private worlds 5 players from 127.0.0.1 get, and 5 from
             the host's own non-loopback address (the server bound to 0.0.0.0)
  flood      a placed player sending input packets at 300 and 400 a second: how long until
             the server closes it

  root       a storage root (and a link to one) that belongs to another user, mode 0700: the
             server must refuse to start (needs root, for chown)
  webfront   a server with --web: 64 kept connections from one host asking every 4 s, 70
             readers that never read a large file, 300 trickling refusals: how often GET /
             from another address is answered 200, and the placed players' snapshots
  webfront_descriptors
             1,500 trickling refusals against a server of 1,024 descriptors: its peak of
             descriptors and how many newcomers from another address join

Every scenario but career, flood and root keeps two placed players reading throughout and checks
that they get 15 snapshots a second (a private career world that has not started sends less).

Usage: scripts/redteam_server.py [--binary build/korveth] [scenario ...]
(--binary build-asan/korveth: the sanitizer build, which stands in for a busy host)
"""

import argparse
import base64
import collections
import multiprocessing
import os
import re
import resource
import select
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

LOOPBACK = "127.0.0.1"


def free_port():
    with socket.socket() as s:
        s.bind((LOOPBACK, 0))
        return s.getsockname()[1]


class Server:
    """One server process; its standard error is collected line by line."""

    def __init__(self, binary, args=(), data=None, bind=LOOPBACK):
        self.port = free_port()
        self.own_data = data is None
        self.data = data or tempfile.mkdtemp(prefix="korveth-redteam-")
        cmd = [binary, "--server", "--bind=" + bind, "--port=%d" % self.port, "--data=" + self.data] + list(args)
        self.proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.err = []
        self.ready = False
        threading.Thread(target=self._read_err, daemon=True).start()
        deadline = time.time() + 10
        while time.time() < deadline and self.proc.poll() is None:
            line = self.proc.stdout.readline()
            if "READY" in line:
                self.ready = True
                break
        threading.Thread(target=self._drain_out, daemon=True).start()

    def _read_err(self):
        for line in self.proc.stderr:
            self.err.append((time.time(), line.rstrip("\n")))

    def _drain_out(self):
        for _ in self.proc.stdout:
            pass

    def descriptors(self):
        try:
            return len(os.listdir("/proc/%d/fd" % self.proc.pid))
        except OSError:
            return -1

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        if self.own_data:
            shutil.rmtree(self.data, ignore_errors=True)


def readable(sock, timeout):
    """Whether the socket has something to read (or has closed) within the time; poll, not
    select, as a scenario may hold more than a thousand descriptors."""
    poller = select.poll()
    poller.register(sock, select.POLLIN)
    return bool(poller.poll(max(0.0, timeout) * 1000))


def token(n):
    return "%032x" % ((n * 2654435761) & ((1 << 128) - 1))


class Peer:
    """A WebSocket client written out by hand, so that it can misbehave."""

    def __init__(self, port, receive_buffer=0, source=None, host=LOOPBACK):
        self.sock = socket.socket()
        self.closed = False
        try:
            if receive_buffer:
                self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
            if source:
                self.sock.bind((source, 0))
            self.sock.settimeout(5)
            self.sock.connect((host, port))
        except OSError:
            self.sock.close()
            raise
        self.buf = b""

    def upgrade(self, path="/"):
        key = base64.b64encode(os.urandom(16)).decode()
        req = ("GET %s HTTP/1.1\r\nHost: %s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (path, LOOPBACK, key))
        self.sock.sendall(req.encode())
        while b"\r\n\r\n" not in self.buf:
            chunk = self.sock.recv(4096)
            if not chunk:
                return False
            self.buf += chunk
        head, self.buf = self.buf.split(b"\r\n\r\n", 1)
        return head.startswith(b"HTTP/1.1 101")

    def send(self, payload, text=False):
        if isinstance(payload, str):
            payload = payload.encode()
        opcode = 0x1 if text else 0x2
        header = bytes([0x80 | opcode])
        n = len(payload)
        if n < 126:
            header += bytes([0x80 | n])
        else:
            header += bytes([0x80 | 126]) + struct.pack(">H", n)
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(header + mask + masked)

    def frame(self, timeout):
        """The next frame (opcode, payload), or None on time-out or close of the socket."""
        deadline = time.time() + timeout
        while True:
            if len(self.buf) >= 2:
                n = self.buf[1] & 0x7F
                at = 2
                if n == 126:
                    if len(self.buf) < 4:
                        n = None
                    else:
                        n, at = struct.unpack(">H", self.buf[2:4])[0], 4
                elif n == 127:
                    if len(self.buf) < 10:
                        n = None
                    else:
                        n, at = struct.unpack(">Q", self.buf[2:10])[0], 10
                if n is not None and len(self.buf) >= at + n:
                    op, payload = self.buf[0] & 0x0F, self.buf[at:at + n]
                    self.buf = self.buf[at + n:]
                    return op, payload
            left = deadline - time.time()
            if left <= 0:
                return None
            if not readable(self.sock, left):
                return None
            try:
                chunk = self.sock.recv(65536)
            except OSError:
                chunk = b""
            if not chunk:
                self.closed = True
                return None
            self.buf += chunk

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


def input_packet():
    # A plain input record: byte 0 is 0, then the controls, all released.
    return bytes([0, 0, 0])


def attempt(port, n, deadline, receive_buffer=0, hello_delay=0.0, source=None, host=LOOPBACK, hello=None):
    """One connection's try: the placed player, or None (closed, refused or out of time)."""
    try:
        p = Peer(port, receive_buffer, source, host)
    except OSError:
        return None
    try:
        if not p.upgrade():
            p.close()
            return None
        if hello_delay:
            time.sleep(hello_delay)
        p.send(hello or token(n), text=True)
        while time.time() < deadline:
            f = p.frame(deadline - time.time())
            if f is None:
                break
            if f[0] == 0x1 and b'"room"' in f[1]:
                return p
            if f[0] == 0x8:
                break
    except OSError:
        pass
    p.close()
    return None


def join(port, n, timeout=10.0, receive_buffer=0, hello_delay=0.0, source=None, host=LOOPBACK):
    """A placed player, or None when no join reply came within the time; a try that fails
    is made again, as the client does."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        p = attempt(port, n, deadline, receive_buffer, hello_delay, source, host)
        if p:
            return p
        time.sleep(0.05)
    return None


class Watcher:
    """Placed players that read everything and send an input packet five times a second:
    the fewest snapshots a second any of them got while it watched."""

    def __init__(self, port, count=2, first=90000, players=None, source=None):
        self.players = players if players is not None else [join(port, first + i, source=source)
                                                            for i in range(count)]
        self.counts = [0] * len(self.players)
        self.stop = threading.Event()
        self.t0 = time.time()
        self.threads = [threading.Thread(target=self._watch, args=(i,), daemon=True) for i in range(len(self.players))]
        for t in self.threads:
            t.start()

    def _watch(self, i):
        p = self.players[i]
        last = 0.0
        while p and not p.closed and not self.stop.is_set():
            f = p.frame(0.05)
            if f is not None and f[0] == 0x2:
                self.counts[i] += 1
            if time.time() - last >= 0.2:
                try:
                    p.send(input_packet())
                except OSError:
                    return
                last = time.time()

    def finish(self):
        self.stop.set()
        for t in self.threads:
            t.join()
        seconds = max(time.time() - self.t0, 1e-3)
        for p in self.players:
            if p:
                p.close()
        if not self.players or any(p is None or p.closed for p in self.players):
            return 0.0
        return min(c / seconds for c in self.counts)


SNAPSHOTS = 14.5  # of the 15 a second a placed player gets


def link_limit(rooms):
    return rooms * 12 + 6


def waves(binary, count=3, size=60, rooms=5):
    srv = Server(binary, ["--rooms=%d" % rooms])
    assert srv.ready, "server did not start"
    base = srv.descriptors()
    peak = base
    held = []
    placed = 0
    stop = threading.Event()

    def sample():
        nonlocal peak
        while not stop.is_set():
            peak = max(peak, srv.descriptors())
            time.sleep(0.1)

    threading.Thread(target=sample, daemon=True).start()
    for w in range(count):
        wave = []
        for i in range(size):
            p = join(srv.port, 1000 * w + i, timeout=5, receive_buffer=4096)
            if p:
                p.send(input_packet())
                wave.append(p)
        placed += len(wave)
        held += wave  # kept open, never read again, silent: the server drops them after 20 s
        time.sleep(23)
    stop.set()
    end = srv.descriptors()
    srv.stop()
    for p in held:
        p.close()
    print("waves: %d waves of %d never-reading players (%d placed), link limit %d: descriptors %d at start, "
          "peak %d, %d at the end" % (count, size, placed, link_limit(rooms), base, peak, end))
    return peak <= base + link_limit(rooms) + 8


def slowloris(binary, attackers=40, newcomers=24, newcomer_sources=None, needed=None):
    srv = Server(binary)
    assert srv.ready, "server did not start"
    watch = Watcher(srv.port)
    stop = threading.Event()
    opened = [0]

    def loris():
        while not stop.is_set():
            try:
                s = socket.create_connection((LOOPBACK, srv.port), timeout=2)
                opened[0] += 1
                s.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n")
                while not stop.is_set():
                    s.sendall(b"X-a: b\r\n")
                    if readable(s, 1.0) and not s.recv(4096):
                        break
            except OSError:
                pass
            finally:
                try:
                    s.close()
                except (OSError, UnboundLocalError):
                    pass

    threads = [threading.Thread(target=loris, daemon=True) for _ in range(attackers)]
    for t in threads:
        t.start()
    time.sleep(2)
    t0 = time.time()
    joined = 0
    players = []
    for i in range(newcomers):
        start = time.time()
        p = join(srv.port, 5000 + i, timeout=10, source=newcomer_sources[i] if newcomer_sources else None)
        if p:
            joined += 1
            players.append(p)
            p.send(input_packet())
        time.sleep(max(0.0, 0.3 - (time.time() - start)))
    stop.set()
    lasted = time.time() - t0
    rate = watch.finish()
    time.sleep(0.5)
    lines = [(t, l) for t, l in srv.err if l.startswith("ABUSE ")]
    srv.stop()
    for p in players:
        p.close()
    per = {}
    for t, l in lines:
        peer = re.search(r"peer=(\S+)", l).group(1)
        per.setdefault(peer, []).append(t)
    worst = 0
    for times in per.values():
        for i, t in enumerate(times):
            worst = max(worst, sum(1 for u in times[i:] if u - t < 10.0))
    counted = sum(int(m.group(1)) for _, l in lines for m in [re.search(r"count=(\d+)", l)] if m)
    print("slowloris: %d reconnecting sockets from %s (%d connections in all), %d of %d newcomers from %s "
          "joined within 10 s each (%.0f s); %d ABUSE lines standing for %d closings, at most %d per peer in 10 s; "
          "placed players got %.1f snapshots a second" %
          (attackers, LOOPBACK, opened[0], joined, newcomers, "other addresses" if newcomer_sources else "the same address",
           lasted, len(lines), counted, worst, rate))
    return joined >= (needed if needed is not None else newcomers - 2) and worst <= 1 and rate >= SNAPSHOTS


def slowloris300(binary):
    return slowloris(binary, attackers=300, newcomers=35,
                     newcomer_sources=["127.0.1.%d" % (i + 1) for i in range(35)], needed=30)


def burst(binary, players=200, paced=240, rate=50.0, rooms=20):
    """Every player behind one address at once, then a steady stream of them."""
    ok = True
    srv = Server(binary, ["--rooms=%d" % rooms])
    assert srv.ready, "server did not start"
    watch = Watcher(srv.port)
    placed = [None] * players
    first = [False] * players
    gate = threading.Barrier(players)

    def one(i):
        gate.wait()
        deadline = time.time() + 10
        p = attempt(srv.port, 100 + i, deadline)
        first[i] = p is not None
        placed[i] = p or join(srv.port, 100 + i, timeout=deadline - time.time())

    threads = [threading.Thread(target=one, args=(i,)) for i in range(players)]
    t0 = time.time()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    took = time.time() - t0
    time.sleep(1)
    snapshots = watch.finish()
    got = sum(1 for p in placed if p)
    for p in placed:
        if p:
            p.close()
    abuse = sum(1 for _, l in srv.err if l.startswith("ABUSE "))
    srv.stop()
    print("burst: %d players from %s at once, hello as soon as the upgrade is answered: %d placed (%d at their "
          "first try) in %.1f s; %d ABUSE lines; placed players got %.1f snapshots a second" %
          (players, LOOPBACK, got, sum(first), took, abuse, snapshots))
    ok = ok and got == players and snapshots >= SNAPSHOTS

    # The two that watch are two of the stream's players: the rooms seat 240.
    srv = Server(binary, ["--rooms=%d" % rooms])
    assert srv.ready, "server did not start"
    watch = Watcher(srv.port, 2, 400)
    placed = [None] * (paced - 2)
    firsts = [False] * (paced - 2)

    def paced_one(i):
        deadline = time.time() + 10
        p = attempt(srv.port, 402 + i, deadline)
        firsts[i] = p is not None
        placed[i] = p or join(srv.port, 402 + i, timeout=deadline - time.time())

    threads = []
    t0 = time.time()
    for i in range(paced - 2):
        time.sleep(max(0.0, t0 + i / rate - time.time()))
        threads.append(threading.Thread(target=paced_one, args=(i,)))
        threads[-1].start()
    for t in threads:
        t.join()
    time.sleep(1)
    snapshots = watch.finish()
    got = 2 + sum(1 for p in placed if p)
    for p in placed:
        if p:
            p.close()
    srv.stop()
    print("burst: %d players from %s at %.0f connections a second: %d placed (%d at their first try); placed "
          "players got %.1f snapshots a second" % (paced, LOOPBACK, rate, got, 2 + sum(firsts), snapshots))
    return ok and got == paced and snapshots >= SNAPSHOTS


def silent_attack(port, stop, rate, sources, opened):
    """Connections at `rate` a second, spread over `sources`, that upgrade and then neither
    read nor say anything, nor answer a close; the newest few thousand are held."""
    request = ("GET / HTTP/1.1\r\nHost: %s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n" % LOOPBACK).encode()
    held = collections.deque()
    t0 = time.time()
    n = 0
    while not stop.is_set():
        due = int((time.time() - t0) * rate)
        while n < due and not stop.is_set():
            s = socket.socket()
            try:
                s.bind((sources[n % len(sources)], 0))
                s.settimeout(1)
                s.connect((LOOPBACK, port))
                s.sendall(request)
                held.append(s)
                opened[0] += 1
            except OSError:
                s.close()
            n += 1
            while len(held) > 3000:
                held.popleft().close()
        time.sleep(0.002)
    for s in held:
        s.close()


def silent(binary, newcomers=48, delay=0.15, rate=400, needed=45):
    ok = True
    for rooms in (1, 20):
        for spread in (1, 40):
            srv = Server(binary, ["--rooms=%d" % rooms])
            assert srv.ready, "server did not start"
            watch = Watcher(srv.port)
            stop = threading.Event()
            opened = [0]
            sources = ["127.0.0.%d" % (2 + i) for i in range(spread)]
            attack = threading.Thread(target=silent_attack, args=(srv.port, stop, rate, sources, opened), daemon=True)
            attack.start()
            time.sleep(2)
            joined = [None] * newcomers

            def newcomer(i):
                start = time.time()
                p = join(srv.port, 7000 + i, timeout=10, hello_delay=delay)
                if p:
                    joined[i] = time.time() - start
                    p.close()  # a seat for the next one on a one-room server

            threads = []
            for i in range(newcomers):
                threads.append(threading.Thread(target=newcomer, args=(i,)))
                threads[-1].start()
                time.sleep(0.2)
            for t in threads:
                t.join()
            stop.set()
            attack.join()
            snapshots = watch.finish()
            named = sum(1 for _, l in srv.err if l.startswith("ABUSE peer=%s " % LOOPBACK))
            abuse = sum(1 for _, l in srv.err if l.startswith("ABUSE "))
            srv.stop()
            times = sorted(t for t in joined if t is not None)
            got = len(times)
            print("silent: --rooms=%d, %s opening %d silent connections a second (%d in all): %d of %d newcomers "
                  "(hello %d ms after the upgrade) joined within 10 s, median %.2f s, slowest %.2f s; %d ABUSE lines "
                  "name them (%d in all); placed players got %.1f snapshots a second" %
                  (rooms, "1 address" if spread == 1 else "%d addresses" % spread, rate, opened[0], got, newcomers,
                   delay * 1000, times[len(times) // 2] if times else 0, times[-1] if times else 0, named, abuse,
                   snapshots))
            ok = ok and got >= needed and named == 0 and snapshots >= SNAPSHOTS
    return ok


def own_address():
    """This host's address on its way out (no packet is sent), or None when it has only its
    loopback."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        try:
            s.connect(("198.51.100.1", 9))
            address = s.getsockname()[0]
        except OSError:
            return None
    return None if address.startswith("127.") else address


def career(binary, rooms=5, players=5):
    ok = True
    other = own_address()
    for host, expect in ((LOOPBACK, rooms), (other, (rooms + 1) // 2)):
        if host is None:
            print("career: skipped for another address: this host has only its loopback")
            continue
        srv = Server(binary, ["--career", "--rooms=%d" % rooms], bind="0.0.0.0")
        assert srv.ready, "server did not start"
        placed = []
        for i in range(players):
            p = attempt(srv.port, 3000 + i, time.time() + 5, source=host, host=host)
            if p:
                placed.append(p)
        refused = 0
        for i in range(len(placed), players):
            p = attempt(srv.port, 3100 + i, time.time() + 5, source=host, host=host)
            refused += p is None
        for p in placed:
            p.close()
        srv.stop()
        print("career: --career --rooms=%d, %d players from %s: %d private worlds; a second hello of each of the "
              "others refused %d of %d times" % (rooms, players, host, len(placed), refused, players - len(placed)))
        ok = ok and len(placed) == expect
    return ok


def flood(binary, rates=(300, 400), seconds=8.0):
    ok = True
    for rate in rates:
        srv = Server(binary)
        assert srv.ready, "server did not start"
        p = join(srv.port, 9000)
        closed_at = None
        t0 = time.time()
        sent = 0
        try:
            while time.time() - t0 < seconds:
                due = int((time.time() - t0) * rate)
                while sent < due:
                    p.send(input_packet())
                    sent += 1
                f = p.frame(0.001)
                while f is not None and f[0] != 0x8:
                    f = p.frame(0)
                if f is not None:
                    closed_at = time.time() - t0
                    break
        except OSError:
            closed_at = time.time() - t0
        srv.stop()
        p.close()
        limit = 240.0 / (rate - 240) + 0.5
        print("flood: %d messages a second closed after %s (the allowance lasts %.1f s)" %
              (rate, "%.2f s" % closed_at if closed_at is not None else "never", 240.0 / (rate - 240)))
        ok = ok and closed_at is not None and closed_at <= limit
    return ok


def root(binary):
    if os.geteuid() != 0:
        print("root: skipped: only root can hand a folder to another user")
        return True
    ok = True
    base = tempfile.mkdtemp(prefix="korveth-redteam-")
    try:
        foreign = os.path.join(base, "foreign")
        os.mkdir(foreign, 0o700)
        os.chown(foreign, 65534, 65534)
        link = os.path.join(base, "link")
        os.symlink(foreign, link)
        for given in (foreign, link):
            proc = subprocess.run([binary, "--server", "--port=%d" % free_port(), "--data=" + given],
                                  capture_output=True, text=True, timeout=20)
            refused = proc.returncode == 2 and "belongs to another user" in proc.stderr
            print("root: %s (mode 0700, uid 65534)%s: exit %d, %s" %
                  ("a foreign root" if given == foreign else "a link to it", "", proc.returncode,
                   proc.stderr.strip().splitlines()[-1] if proc.stderr.strip() else "no message"))
            ok = ok and refused
    finally:
        shutil.rmtree(base, ignore_errors=True)
    return ok


WEB_HOST = "127.0.0.2"       # the honest page loads come from here
NEWCOMER_HOST = "127.0.0.3"  # and the game's newcomers from here; the attacks from 127.0.0.1


def web_folder():
    """A folder to serve: a small page and a large (sparse) file."""
    folder = tempfile.mkdtemp(prefix="korveth-redteam-web-")
    with open(os.path.join(folder, "index.html"), "w") as f:
        f.write("<!doctype html>page")
    with open(os.path.join(folder, "big.data"), "wb") as f:
        f.truncate(32 << 20)
    return folder


def page_status(port, source=WEB_HOST, timeout=5.0):
    """The status code of GET / from `source`, or 0 when no answer came."""
    try:
        with socket.socket() as s:
            s.bind((source, 0))
            s.settimeout(timeout)
            s.connect((LOOPBACK, port))
            s.sendall(b"GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
            got = b""
            while b"\r\n" not in got:
                chunk = s.recv(4096)
                if not chunk:
                    break
                got += chunk
            m = re.match(rb"HTTP/1\.1 (\d+)", got)
            return int(m.group(1)) if m else 0
    except OSError:
        return 0


class Crowd:
    """Hostile connections from 127.0.0.1 on one epoll in a process of their own (so that this
    one's descriptors stay few), each opened again when the server closes it. kind: "idle" (a
    kept connection asking for the page every 4 s), "reader" (asks for the large file and never
    reads), "trickle" (a refused request, then a byte every 0.25 s for as long as the server
    takes them)."""

    REQUESTS = {
        "idle": b"GET / HTTP/1.1\r\nHost: x\r\n\r\n",
        "reader": b"GET /big.data HTTP/1.1\r\nHost: x\r\n\r\n",
        "trickle": b"GET / HTTP/x.1\r\nHost: x\r\n\r\n",
    }

    def __init__(self, port, kind, count):
        self.port, self.kind, self.count = port, kind, count
        fork = multiprocessing.get_context("fork")
        self.opened = fork.Value("i", 0)
        self.stop = fork.Event()
        self.proc = fork.Process(target=self._run, daemon=True)
        self.proc.start()

    def _open(self, ep, socks):
        s = socket.socket()
        if self.kind == "reader":
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        s.setblocking(False)
        s.bind(("127.0.0.1", 0))
        try:
            s.connect((LOOPBACK, self.port))
        except BlockingIOError:
            pass
        except OSError:
            s.close()
            return
        socks[s.fileno()] = [s, False, 0.0]  # socket, request sent, when it last sent
        ep.register(s.fileno(), select.EPOLLOUT | select.EPOLLIN | select.EPOLLRDHUP)
        self.opened.value += 1

    def _close(self, ep, socks, fd):
        s = socks.pop(fd)[0]
        try:
            ep.unregister(fd)
        except OSError:
            pass
        s.close()

    def _run(self):
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, self.count + 256)), hard))
        ep = select.epoll()
        socks = {}
        every = 4.0 if self.kind == "idle" else 0.25
        while not self.stop.is_set():
            while len(socks) < self.count:
                self._open(ep, socks)
            now = time.time()
            for fd, ev in ep.poll(0.05):
                entry = socks.get(fd)
                if entry is None:
                    continue
                s = entry[0]
                try:
                    if ev & select.EPOLLOUT and not entry[1]:
                        s.send(self.REQUESTS[self.kind])
                        entry[1], entry[2] = True, now
                        ep.modify(fd, select.EPOLLIN | select.EPOLLRDHUP)
                    gone = ev & (select.EPOLLHUP | select.EPOLLERR)
                    if self.kind == "reader":
                        gone = gone or ev & select.EPOLLRDHUP  # it never reads: the close is all it sees
                    elif ev & select.EPOLLIN:
                        if not s.recv(65536) and self.kind == "idle":
                            gone = True
                        elif self.kind == "trickle":
                            ep.modify(fd, 0)  # the answer is in; it only sends from now on
                    if gone:
                        self._close(ep, socks, fd)
                except OSError:
                    self._close(ep, socks, fd)
            if self.kind != "reader":
                for fd, entry in list(socks.items()):
                    if entry[1] and now - entry[2] >= every:
                        try:
                            entry[0].send(self.REQUESTS["idle"] if self.kind == "idle" else b"x")
                            entry[2] = now
                        except OSError:
                            self._close(ep, socks, fd)
        for fd in list(socks):
            self._close(ep, socks, fd)
        ep.close()

    def end(self):
        """Stops it; the connections it opened."""
        self.stop.set()
        self.proc.join()
        return self.opened.value


def webfront(binary, cases=(("idle", 64), ("reader", 70), ("trickle", 300)), tries=10):
    """Each case: the crowd from 127.0.0.1 runs for 3 s, then GET / from another address is
    tried `tries` times, 0.5 s apart, while two placed players count their snapshots."""
    ok = True
    folder = web_folder()
    try:
        for kind, count in cases:
            srv = Server(binary, ["--web=" + folder])
            assert srv.ready, "server did not start"
            players = Watcher(srv.port, 2, 7000, source="127.0.0.4")
            crowd = Crowd(srv.port, kind, count)
            time.sleep(3)
            answers = []
            for _ in range(tries):
                answers.append(page_status(srv.port))
                time.sleep(0.5)
            opened = crowd.end()
            rate = players.finish()
            srv.stop()
            served = answers.count(200)
            print("webfront: %d %s connections from %s (%d opened): GET / from %s answered 200 in %d of %d "
                  "tries (%s); placed players got %.1f snapshots a second" %
                  (count, kind, "127.0.0.1", opened, WEB_HOST, served, tries,
                   " ".join(str(a) for a in answers), rate))
            ok = ok and served >= tries - 1 and rate >= 14.5
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return ok


def webfront_descriptors(binary, count=1500, descriptors=1024, newcomers=10):
    """1,500 trickling refusals from 127.0.0.1 against a server held to 1,024 descriptors: its
    peak of descriptors, and how many newcomers from another address are placed (10 s each)."""
    folder = web_folder()
    srv = Server(binary, ["--web=" + folder])
    assert srv.ready, "server did not start"
    resource.prlimit(srv.proc.pid, resource.RLIMIT_NOFILE, (descriptors, descriptors))
    players = Watcher(srv.port, 2, 7000, source="127.0.0.4")
    peak = [srv.descriptors()]
    stop = threading.Event()

    def sample():
        while not stop.is_set():
            peak[0] = max(peak[0], srv.descriptors())
            time.sleep(0.05)

    threading.Thread(target=sample, daemon=True).start()
    crowd = Crowd(srv.port, "trickle", count)
    time.sleep(3)
    joined = []
    for i in range(newcomers):
        p = join(srv.port, 8000 + i, timeout=10, source=NEWCOMER_HOST)
        if p:
            joined.append(p)
            p.send(input_packet())
    opened = crowd.end()
    stop.set()
    rate = players.finish()
    srv.stop()
    for p in joined:
        p.close()
    shutil.rmtree(folder, ignore_errors=True)
    free = 1.0 - peak[0] / descriptors
    print("webfront descriptors: %d trickling refusals from 127.0.0.1 (%d opened) against %d descriptors: peak %d "
          "(%.0f %% left), %d of %d newcomers from %s joined; placed players got %.1f snapshots a second" %
          (count, opened, descriptors, peak[0], 100 * free, len(joined), newcomers, NEWCOMER_HOST, rate))
    return free >= 0.2 and len(joined) >= newcomers - 1 and rate >= 14.5


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", default=os.path.join(here, "..", "build", "korveth"))
    scenarios = {"waves": waves, "slowloris": slowloris, "slowloris300": slowloris300, "burst": burst,
                 "silent": silent, "career": career, "flood": flood, "root": root, "webfront": webfront,
                 "webfront_descriptors": webfront_descriptors}
    ap.add_argument("scenario", nargs="*", help="of: " + " ".join(scenarios) + " (default: all)")
    args = ap.parse_args()
    unknown = [name for name in args.scenario if name not in scenarios]
    if unknown:
        ap.error("no scenario " + ", ".join(unknown) + "; there are " + " ".join(scenarios))
    args.scenario = args.scenario or list(scenarios)
    failed = [name for name in args.scenario if not scenarios[name](args.binary)]
    if failed:
        print("FAILED: " + " ".join(failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
