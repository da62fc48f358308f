#!/usr/bin/env python3
"""The idle benchmark: the client standing in the sample world against the
upload peer (idle_upload_peer), both under one Xvfb in this run.

  run_idle.py <build folder> [seconds]

1. CPU: the client at its default 50 frames a second against the peer at
   the same rate, each for the given seconds (20 by default): the ratio of
   their CPU times (goal at most 1.2x).
2. Frame rate with limiting off (the client's FPS setting at 1000, a 1 ms
   frame time; the peer at the same 1 ms): the client's presents a second
   against the peer's (goal at least 0.9x).
3. Resident memory at the end of step 1: the client against the peer
   (goal at most 1.5x).
4. The launcher idle on its window after updating the sample area from the
   local demo servers, against a GTK window with a WebKit view on the same
   page (idle_webkit_peer): CPU % of a core (goal under 0.3 %) and resident
   memory.

Presents are counted by a preloaded shim (libidle_frame_counter.so) in both
programs alike. The client is logged in by clicks and typed text as a player
would (xdotool), on the sample forms' places. Prints "result:" lines
(label, value, goal) that scripts/bench gathers into its table."""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
SECONDS = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0
CLIENT = os.path.join(BUILD, "client", "client")
SAMPLEDATA = os.path.join(BUILD, "tools", "sampledata", "sampledata")
GAMEPEER = os.path.join(BUILD, "tools", "gamepeer", "gamepeer")
SHIM = os.path.join(BUILD, "bench", "idle", "libidle_frame_counter.so")
PEER = os.path.join(BUILD, "bench", "idle", "idle_upload_peer")
LAUNCHER = os.path.join(BUILD, "launcher", "launcher")
SERVERS = os.path.join(BUILD, "tools", "launcherdemo", "launcher_demo_servers")
WEBKIT_PEER = os.path.join(BUILD, "bench", "idle", "idle_webkit_peer")
TICKS = os.sysconf("SC_CLK_TCK")


def need(*tools):
    for t in tools:
        if not shutil.which(t):
            print(f"idle: {t} is missing; skipped")
            sys.exit(0)


class Xvfb:
    def __init__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                     pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            self.display = ":" + f.readline().strip()

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


class Counter:
    """The 8-byte file the shim counts presents into."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "frames.count")
        with open(self.path, "wb") as f:
            f.write(b"\0" * 8)

    def read(self):
        with open(self.path, "rb") as f:
            return int.from_bytes(f.read(8), "little")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        m = re.search(r"VmRSS:\s+(\d+)", f.read())
    return int(m.group(1)) if m else 0


def measure(proc, counter, seconds):
    """CPU seconds, presents a second and resident kB over the period."""
    c0, f0, t0 = cpu_ticks(proc.pid), counter.read(), time.monotonic()
    time.sleep(seconds)
    c1, f1, t1 = cpu_ticks(proc.pid), counter.read(), time.monotonic()
    return (c1 - c0) / TICKS, (f1 - f0) / (t1 - t0), rss_kb(proc.pid)


class Screen:
    def __init__(self, display, folder):
        self.display, self.folder = display, folder
        self.wx = self.wy = 0
        self.px = b""
        self.before_input = None

    def run(self, *args):
        subprocess.run(list(args), env=dict(os.environ, DISPLAY=self.display), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def shot(self):
        path = os.path.join(self.folder, "root.rgb")
        self.run("import", "-window", "root", "-depth", "8", "rgb:" + path)
        try:
            with open(path, "rb") as f:
                self.px = f.read()
        except OSError:
            self.px = b""
        return len(self.px) == 1024 * 768 * 3

    def mean(self, x0, y0, w, h):
        r = g = b = 0
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                i = ((y + self.wy) * 1024 + x + self.wx) * 3
                r, g, b = r + self.px[i], g + self.px[i + 1], b + self.px[i + 2]
        n = w * h
        return r // n, g // n, b // n

    def grass(self):
        """Pixels of the sample grass in a coarse grid of the game picture."""
        n = 0
        for y in range(0, 600, 10):
            for x in range(0, 800, 10):
                i = ((y + self.wy) * 1024 + x + self.wx) * 3
                r, g = self.px[i], self.px[i + 1]
                n += r < 120 and g > 120
        return n

    def wait_for(self, ok, seconds=20):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if self.shot() and ok():
                return True
            time.sleep(0.1)
        return False

    def click(self, x, y, count=1):
        if self.before_input:
            self.before_input()
        self.run("xdotool", "mousemove", str(self.wx + x), str(self.wy + y), "click", "--repeat", str(count),
                 "--delay", "120", "1")


def read_text(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("latin-1")
    except OSError:
        return ""


def input_open(log_path):
    """Whether the client takes input: it holds it while a splash or a screen
    transition plays (its debug output says "input held" and "input open"),
    and clicks made then are lost."""
    text = read_text(log_path)
    held, opened = text.rfind("input held\n"), text.rfind("input open\n")
    return held < 0 or opened > held


def wait_until(ok, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if ok():
            return True
        time.sleep(0.05)
    return False


def start_client(display, fps):
    """A run folder, its world server and the client in the world; (client,
    counter, server, folder) or None."""
    folder = tempfile.mkdtemp(prefix="tessaly-idle-")
    subprocess.run([SAMPLEDATA, folder], stdout=subprocess.DEVNULL, check=True)
    server = subprocess.Popen([GAMEPEER, "--world", "0"], stdout=subprocess.PIPE, text=True)
    port = server.stdout.readline().split()[1]
    cfg = os.path.join(folder, "Servers.cfg")
    with open(cfg, "rb") as f:
        text = f.read()
    with open(cfg, "wb") as f:
        f.write(text.replace(b"Port0=17301", b"Port0=" + port.encode()))
    if fps != 50:  # 50 is the default
        os.makedirs(os.path.join(folder, "config"), exist_ok=True)
        with open(os.path.join(folder, "config", "CFG.ini"), "w") as f:
            f.write(f"[SYSTEM]\r\nFPS={fps}\r\n")
    counter = Counter(folder)
    log_path = os.path.join(folder, "client.log")
    log = open(log_path, "w")
    # The debug output tells when the client takes input; it writes nothing
    # while the client stands idle in the world.
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
               PLAT_MESSAGEBOX_ANSWER="yes", PLAT_DEBUG_OUTPUT="1", LD_PRELOAD=SHIM, IDLE_FRAME_COUNT=counter.path)
    # IDLE_CLIENT_PREFIX runs the client under a tool (e.g. "heaptrack -o
    # /tmp/client"); the CPU and memory figures are then the tool's.
    prefix = os.environ.get("IDLE_CLIENT_PREFIX", "").split()
    client = subprocess.Popen(prefix + [CLIENT], cwd=folder, env=env, stdout=log, stderr=log)
    # The line the client writes to its system log once the window shows
    # the game and its start-up loading is over.
    end = time.monotonic() + 60
    while time.monotonic() < end and "first frame presented." not in read_text(os.path.join(folder, "system.log")):
        time.sleep(0.05)
    s = Screen(display, folder)
    s.before_input = lambda: wait_until(lambda: input_open(log_path), 30)
    geo = subprocess.run(["xdotool", "search", "--name", ".", "getwindowgeometry", "--shell"],
                         env=dict(os.environ, DISPLAY=display), capture_output=True, text=True).stdout
    mx, my = re.search(r"X=(\d+)", geo), re.search(r"Y=(\d+)", geo)
    s.wx, s.wy = (int(mx.group(1)) if mx else 0), (int(my.group(1)) if my else 0)

    def lit(x0, y0):
        return sum(s.mean(x0, y0, 16, 16)) > 30

    step = "the line list"
    ok = s.wait_for(lambda: lit(40 + 12, 60 + 328))
    if ok:
        step = "the login panel"
        before = s.mean(120 + 8, 60 + 28, 200, 50)
        s.click(40 + 12 + 20, 60 + 328 + 10)
        ok = s.wait_for(lambda: lit(20 + 60, 440 + 10))
    if ok:
        step = "the character list"
        s.click(20 + 60 + 20, 440 + 10 + 8)
        s.run("xdotool", "type", "--delay", "40", "demo")
        s.click(20 + 60 + 20, 440 + 34 + 8)
        s.run("xdotool", "type", "--delay", "40", "demo1234")
        s.click(20 + 222 + 20, 440 + 10 + 10)
        ok = s.wait_for(lambda: s.mean(120 + 8, 60 + 28, 200, 50) != before)
    if ok:
        step = "the world"
        # The character, then the enter button below the list; again while
        # the world does not show.
        # The world is reached when the entered map's reveal is over.
        transitions = read_text(log_path).count("stage transition over\n")
        for _ in range(3):
            s.click(120 + 8 + 100, 60 + 28 + 30)
            s.click(120 + 8 + 40, 60 + 295)
            ok = wait_until(lambda: read_text(log_path).count("stage transition over\n") > transitions, 30) and \
                s.wait_for(lambda: s.grass() > 500, 15)
            if ok:
                break
    if not ok:
        print(f"idle: the client did not reach {step} (window at {s.wx}, {s.wy}); its log:\n" + read_text(log_path)[-2000:])
        stop(client, server, folder)
        return None
    # Let the entering's loads and the server's first announcements settle.
    time.sleep(3)
    return client, counter, server, folder


def stop(client, server, folder):
    for p in (client, server):
        if p and p.poll() is None:
            p.kill()
            p.wait()
    shutil.rmtree(folder, ignore_errors=True)


def run_peer(display, fps, seconds):
    folder = tempfile.mkdtemp(prefix="tessaly-idlepeer-")
    counter = Counter(folder)
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", LD_PRELOAD=SHIM, IDLE_FRAME_COUNT=counter.path)
    peer = subprocess.Popen([PEER, str(fps)], env=env)
    end = time.monotonic() + 10
    while counter.read() < 10 and time.monotonic() < end:
        time.sleep(0.05)
    result = measure(peer, counter, seconds)
    stop(peer, None, folder)
    return result


def run_launcher(display, seconds):
    """(launcher CPU %, MB) and (peer CPU %, MB), or None."""
    for p in (LAUNCHER, SERVERS, WEBKIT_PEER):
        if not os.path.exists(p):
            print(f"idle: {p} is not built; the launcher is skipped")
            return None
    folder = tempfile.mkdtemp(prefix="tessaly-idlelauncher-")
    www = tempfile.mkdtemp(prefix="tessaly-idlewww-")
    subprocess.run([SAMPLEDATA, folder], stdout=subprocess.DEVNULL, check=True)
    ready = os.path.join(www, "ready")
    servers = subprocess.Popen([SERVERS, folder, www, ready, "0"], stdout=subprocess.DEVNULL)
    end = time.monotonic() + 20
    while not os.path.exists(ready) and time.monotonic() < end:
        time.sleep(0.1)
    launcher = peer = None
    try:
        if not os.path.exists(ready):
            print("idle: the launcher's demo servers did not start")
            return None
        env = dict(os.environ, DISPLAY=display, PLAT_MESSAGEBOX_ANSWER="ok")
        env.pop("SDL_VIDEODRIVER", None)
        launcher = subprocess.Popen([LAUNCHER], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        # The update of the sample area runs first; its end leaves the
        # launcher idle on its window.
        time.sleep(10)
        if launcher.poll() is not None:
            print("idle: the launcher ended early")
            return None
        t0, c0 = time.monotonic(), cpu_ticks(launcher.pid)
        time.sleep(seconds)
        l_cpu = (cpu_ticks(launcher.pid) - c0) / TICKS / (time.monotonic() - t0)
        l_rss = rss_kb(launcher.pid)
        launcher.kill()
        launcher.wait()
        home = "about:blank"
        with open(os.path.join(folder, "Servers.cfg"), "rb") as f:
            m = re.search(rb"HomePage=(\S+)", f.read())
            if m:
                home = m.group(1).decode()
        peer = subprocess.Popen([WEBKIT_PEER, home], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(5)
        t0, c0 = time.monotonic(), cpu_ticks(peer.pid)
        time.sleep(seconds)
        p_cpu = (cpu_ticks(peer.pid) - c0) / TICKS / (time.monotonic() - t0)
        p_rss = rss_kb(peer.pid)
        return (100 * l_cpu, l_rss // 1024), (100 * p_cpu, p_rss // 1024)
    finally:
        for p in (launcher, peer, servers):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(www, ignore_errors=True)


def main():
    need("Xvfb", "xdotool", "import")
    for p in (CLIENT, SAMPLEDATA, GAMEPEER, SHIM, PEER):
        if not os.path.exists(p):
            print(f"idle: {p} is not built; skipped")
            return
    x = Xvfb()
    try:
        if os.environ.get("IDLE_PARTS", "client,launcher").find("launcher") >= 0:
            launcher = run_launcher(x.display, SECONDS)
            if launcher:
                (l_cpu, l_mb), (p_cpu, p_mb) = launcher
                print(f"launcher idle: {l_cpu:.2f} % of a core, {l_mb} MB resident; "
                      f"GTK+WebKit peer {p_cpu:.2f} %, {p_mb} MB")
                print(f"result: launcher idle CPU (peer {p_cpu:.2f} %)\t{l_cpu:.2f} %\tunder 0.3 %")
                print(f"result: launcher resident memory (peer {p_mb} MB)\t{l_mb} MB\treport")
        if os.environ.get("IDLE_PARTS", "client,launcher").find("client") < 0:
            return
        started = start_client(x.display, 50)
        if not started:
            return
        client, counter, server, folder = started
        c_cpu, c_fps, c_rss = measure(client, counter, SECONDS)
        stop(client, server, folder)
        p_cpu, p_fps, p_rss = run_peer(x.display, 50, SECONDS)
        print(f"idle at 50 frames/s for {SECONDS:.0f} s: client {c_cpu:.2f} s CPU ({100 * c_cpu / SECONDS:.1f} % of a core, "
              f"{c_fps:.1f} presents/s, {c_rss // 1024} MB resident); peer {p_cpu:.2f} s CPU "
              f"({100 * p_cpu / SECONDS:.1f} %, {p_fps:.1f} presents/s, {p_rss // 1024} MB)")
        print(f"result: idle CPU, client/upload peer at 50 frames/s\t{c_cpu / max(p_cpu, 1e-9):.2f}x\tat most 1.2x")
        print(f"result: resident memory, client/upload peer\t{c_rss / max(p_rss, 1):.2f}x"
              f" ({c_rss // 1024} MB / {p_rss // 1024} MB)\tat most 1.5x")

        started = start_client(x.display, 1000)
        if not started:
            return
        client, counter, server, folder = started
        _, c_fps, _ = measure(client, counter, SECONDS / 2)
        stop(client, server, folder)
        _, p_fps, _ = run_peer(x.display, 1000, SECONDS / 2)
        print(f"limiting off (1 ms frames): client {c_fps:.0f} presents/s, peer {p_fps:.0f} presents/s")
        print(f"result: frame rate limiting off, client/upload peer\t{c_fps / max(p_fps, 1e-9):.2f}x\tat least 0.9x")
    finally:
        x.stop()


if __name__ == "__main__":
    main()
