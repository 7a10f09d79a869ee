"""Builds the Debian package with CPack and installs it as a user would, into a
clean Debian 12 root (debootstrap --variant=minbase, from the Debian mirror
this machine's apt uses) with apt, so that its computed dependencies resolve:
every program it holds must run there and quorl must measure as the build
tree's does, every manual page must be found by man and give the version, and
dpkg -r must leave none of the package's files behind.

The root is made once into the cache folder given and copied for each run, so
that the cache stays clean; the packages apt downloads are kept beside it.
Without root, the package's contents are checked and `apt-get install
--simulate` must resolve it on this machine instead. Exits 77 (skipped) where
neither can run.

  install_test.py --cpack-config build/CPackConfig.cmake --version 1.0.0 \\
                  --cache .cache/package-test
"""

import argparse
import fcntl
import io
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
import support  # noqa: E402  (the fixtures the tools' tests write)

SUITE = "bookworm"
SKIPPED = 77
ROOT_ENV = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LANG": "C.UTF-8", "HOME": "/root",
            "DEBIAN_FRONTEND": "noninteractive", "MANWIDTH": "80"}
APT = ["apt-get", "-q", "-y", "-o", "Dpkg::Options::=--force-unsafe-io"]
FORMAT = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(argv, timeout=900, **kwargs):
    result = subprocess.run(argv, capture_output=True, timeout=timeout, **kwargs)
    if result.returncode != 0:
        raise Failure("%s exited %d:\n%s%s" % (" ".join(map(str, argv)), result.returncode,
                                               result.stdout.decode(errors="replace")[-3000:],
                                               result.stderr.decode(errors="replace")[-3000:]))
    return result


START = time.monotonic()


def step(name):
    print("%6.1f s  %s" % (time.monotonic() - START, name), flush=True)


# --- the package ---------------------------------------------------------------

def build_package(cpack, cpack_config, version, out):
    run([cpack, "-G", "DEB", "--config", cpack_config, "-B", out])
    arch = run(["dpkg", "--print-architecture"]).stdout.decode().strip()
    deb = Path(out) / ("quorl_%s_%s.deb" % (version, arch))
    check(deb.is_file(), "no %s among %s" % (deb.name, sorted(os.listdir(out))))
    return deb


def package_files(deb):
    """The package's files and folders, as tar members named without the
    leading './', and the copyright file's text."""
    data = run(["dpkg-deb", "--fsys-tarfile", deb]).stdout
    with tarfile.open(fileobj=io.BytesIO(data)) as tar:
        members = tar.getmembers()
        try:
            copyright_text = tar.extractfile("./usr/share/doc/quorl/copyright").read().decode()
        except KeyError:
            copyright_text = ""
    for m in members:
        m.name = m.name.lstrip("./")
    return [m for m in members if m.name], copyright_text


def programs(members):
    return [m.name for m in members
            if m.isfile() and os.path.dirname(m.name) == "usr/bin"]


def man_pages(members):
    """(section, name, path) of every manual page the package holds."""
    pages = []
    for m in members:
        match = re.fullmatch(r"usr/share/man/man(\w+)/(.+)\.\1(\.gz)?", m.name)
        if match:
            check(match.group(3), "%s is not compressed" % m.name)
            pages.append((match.group(1), match.group(2), "/" + m.name))
    return pages


def check_contents(deb, version):
    fields = run(["dpkg-deb", "-f", deb, "Package", "Version", "Depends"]).stdout.decode()
    print(fields, end="")
    check("Package: quorl\n" in fields, "the package is not named quorl")
    check("Version: %s\n" % version in fields, "the package's version is not %s" % version)
    depends = re.search(r"^Depends: (.*)$", fields, re.M)
    check(depends and "libc6" in depends.group(1) and "libebur128-1" in depends.group(1),
          "the dependencies were not computed from the programs")
    members, copyright_text = package_files(deb)
    for m in members:
        print("    %s%s" % (m.name, "/" if m.isdir() else ""))
    progs = programs(members)
    pages = man_pages(members)
    check("usr/bin/quorl" in progs, "quorl is not in the package")
    for prog in progs:
        name = os.path.basename(prog)
        check(("1", name, "/usr/share/man/man1/%s.1.gz" % name) in pages,
              "%s has no manual page in section 1" % name)
    check(copyright_text.startswith(FORMAT + "\n"),
          "no copyright file in the machine-readable format")
    return members, progs, pages


# --- the Debian root -------------------------------------------------------------

def debian_mirror():
    """The URI apt on this machine fetches the suite from, in the one-line or
    the deb822 format; None where it has none."""
    lists = [Path("/etc/apt/sources.list")] + sorted(Path("/etc/apt/sources.list.d").glob("*"))
    for path in lists:
        if not path.is_file():
            continue
        text = path.read_text(errors="replace")
        if path.suffix == ".sources":
            for stanza in re.split(r"\n\s*\n", text):
                fields = dict(re.findall(r"^([\w-]+):[ \t]*(.*)$", stanza, re.M))
                if ("deb" in fields.get("Types", "").split()
                        and SUITE in fields.get("Suites", "").split()
                        and fields.get("Enabled", "yes") != "no"):
                    return fields["URIs"].split()[0]
        elif path.name == "sources.list" or path.suffix == ".list":
            for line in text.splitlines():
                words = re.sub(r"\[[^]]*\]", " ", line.split("#")[0]).split()
                if len(words) >= 3 and words[0] == "deb" and words[2] == SUITE:
                    return words[1]
    return None


def chroot(root, *argv, timeout=900):
    return run(["chroot", root, *argv], timeout=timeout, env=ROOT_ENV)


def remove_tree(path):
    """Removes path, first unmounting what a killed debootstrap may have left
    mounted inside it (/proc, /sys, device nodes), deepest first, so that
    nothing of this machine's is removed through them."""
    inside = str(path.resolve()) + "/"
    with open("/proc/self/mounts") as mounts:
        points = [line.split()[1].encode().decode("unicode_escape") for line in mounts]
    for point in sorted((p for p in points if p.startswith(inside)), key=len, reverse=True):
        subprocess.run(["umount", "--lazy", point], check=True)
    shutil.rmtree(path, ignore_errors=True)


def cached_root(cache, mirror):
    """A minimal Debian root with man-db and fresh package lists, made once."""
    root = cache / SUITE
    with open(cache / "lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if root.is_dir():
            return root
        partial = cache / (SUITE + ".partial")
        if partial.exists():
            remove_tree(partial)
        run(["debootstrap", "--variant=minbase", "--include=man-db", SUITE, partial, mirror],
            timeout=3600)
        # No services start in the root.
        policy = partial / "usr/sbin/policy-rc.d"
        policy.write_text("#!/bin/sh\nexit 101\n")
        policy.chmod(0o755)
        shutil.copy("/etc/resolv.conf", partial / "etc/resolv.conf")
        chroot(partial, *APT, "update")
        chroot(partial, *APT, "clean")
        partial.rename(root)
        return root


def install_test(deb, version, members, progs, pages, cache, mirror):
    cache.mkdir(parents=True, exist_ok=True)
    archives = cache / "archives"
    archives.mkdir(exist_ok=True)
    clean = cached_root(cache, mirror)
    step("clean root ready")
    work = Path(tempfile.mkdtemp(prefix="run-", dir=cache))
    try:
        root = work / "root"
        run(["cp", "-a", "--reflink=auto", clean, root])
        shutil.copy("/etc/resolv.conf", root / "etc/resolv.conf")
        for cached in archives.glob("*.deb"):
            os.link(cached, root / "var/cache/apt/archives" / cached.name)
        shutil.copy(deb, root / "tmp" / deb.name)
        step("root copied")

        chroot(root, *APT, "update")
        chroot(root, *APT, "install", "--no-install-recommends", "/tmp/" + deb.name)
        for fetched in (root / "var/cache/apt/archives").glob("*.deb"):
            if not (archives / fetched.name).exists():
                os.link(fetched, archives / fetched.name)
        step("installed with apt")

        check_programs(root, progs)
        check_man_pages(root, progs, pages, version)
        step("programs and manual pages checked")

        chroot(root, "dpkg", "-r", "quorl")
        status = subprocess.run(["chroot", root, "dpkg-query", "-W", "-f=${db:Status-Status}",
                                 "quorl"], capture_output=True, env=ROOT_ENV).stdout
        check(status in (b"", b"not-installed"), "quorl is still %s after dpkg -r" % status)
        left = [m.name for m in members
                if os.path.lexists(root / m.name) and not os.path.lexists(clean / m.name)]
        check(not left, "dpkg -r left %s" % left)
        step("removed, nothing left")
    finally:
        remove_tree(work)


def check_programs(root, progs):
    for prog in progs:
        # Each runs: its libraries are all there.
        result = subprocess.run(["chroot", root, "/" + prog], capture_output=True,
                                stdin=subprocess.DEVNULL, timeout=60, env=ROOT_ENV)
        check(result.returncode not in (126, 127) and b"error while loading" not in result.stderr,
              "/%s does not run in the root: %s" % (prog, result.stderr.decode(errors="replace")))
    tone = root / "tmp" / "tone.wav"
    samples = support.sine(997, 0.25, 5, 48000)
    support.write_wav(tone, 48000, 2, support.interleave(samples, samples))
    expected = run([support.QUORL, tone]).stdout
    got = chroot(root, "quorl", "/tmp/tone.wav").stdout
    check(got == expected, "quorl in the root printed\n%r\nwhere the build's prints\n%r"
          % (got, expected))
    check(b"nan" not in support.row_lines(got)[0], "quorl in the root failed to measure")


def check_man_pages(root, progs, pages, version):
    for section, name, path in pages:
        found = chroot(root, "man", "-w", section, name).stdout.decode().strip()
        check(found == path, "man -w %s %s finds %r, not %s" % (section, name, found, path))
        shown = chroot(root, "man", "--warnings", section, name)
        check(shown.stdout.strip() and not shown.stderr,
              "man %s %s: %s" % (section, name, shown.stderr.decode(errors="replace")))
        check(version.encode() in shown.stdout, "man %s %s does not give the version %s"
              % (section, name, version))
    for prog in progs:
        name = os.path.basename(prog)
        found = chroot(root, "man", "-w", name).stdout.decode().strip()
        check(found == "/usr/share/man/man1/%s.1.gz" % name, "man -w %s finds %r" % (name, found))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cpack", default="cpack")
    parser.add_argument("--cpack-config", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--cache", required=True, type=Path)
    args = parser.parse_args()
    try:
        with tempfile.TemporaryDirectory(prefix="quorl-package-") as out:
            deb = build_package(args.cpack, args.cpack_config, args.version, out)
            step("built " + deb.name)
            members, progs, pages = check_contents(deb, args.version)
            mirror = debian_mirror()
            if os.geteuid() == 0 and mirror and shutil.which("debootstrap"):
                print("mirror: " + mirror)
                install_test(deb, args.version, members, progs, pages, args.cache.resolve(),
                             mirror)
            elif shutil.which("apt-get"):
                print("not root or no Debian 12 mirror: apt-get install --simulate only")
                run(["apt-get", "install", "--simulate", deb])
            else:
                print("neither debootstrap as root nor apt-get: skipped")
                return SKIPPED
    except (Failure, subprocess.TimeoutExpired) as e:
        print("FAIL: %s" % e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
