#!/usr/bin/env python3
"""Checks that the set-up list installs everything a build really used.

The system files a build used are the headers in its compiler dependency records (the Ninja
deps log), the files its build files name (the CMake package files it loaded, the compilers and
the libraries it links) and the shared libraries its programs load (ldd). Each is mapped to the
Debian package that owns it; the check fails, naming the package, when that package is not in
the closure of the set-up list over Depends and Pre-Depends (recommends do not count, as the
set-up installs without them), or when a used file belongs to no package at all.

Usage: check-setup-packages.py PACKAGE_LIST BUILD_DIR...
Exit status 0 when everything is covered, 1 otherwise, 77 on a system without dpkg.
"""
import glob
import os
import re
import shutil
import subprocess
import sys

SYSTEM_PATH = re.compile(r"(?<![\w.-])(/(?:usr|lib|lib64|bin|sbin|etc|opt)/[^\s;:\"',)]+)")


def read_package_list(path):
    names = []
    with open(path) as f:
        for line in f:
            names.extend(line.split("#", 1)[0].split())
    return names


def used_files(build_dir, outside):
    """Absolute paths of the system files the build in build_dir used."""
    found = set()
    deps = subprocess.run(["ninja", "-C", build_dir, "-t", "deps"], capture_output=True,
                          text=True, check=True).stdout
    for line in deps.splitlines():
        if line.startswith("    /"):
            found.add(line.strip())
    for name in ("build.ninja", "CMakeFiles/rules.ninja"):
        path = os.path.join(build_dir, name)
        if os.path.exists(path):
            with open(path, errors="replace") as f:
                found.update(SYSTEM_PATH.findall(f.read()))
    programs = []
    for directory in ("bin", "lib"):
        for path in glob.glob(os.path.join(build_dir, directory, "*")):
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    if f.read(4) == b"\x7fELF":
                        programs.append(path)
    found.update(loaded_libraries(programs))
    result = set()
    for path in found:
        path = os.path.normpath(path)
        if os.path.isfile(path) and not any(path.startswith(d + "/") for d in outside):
            result.add(path)
    return result


def needed_libraries(files):
    """File -> the sonames it needs, from its dynamic section."""
    out = subprocess.run(["readelf", "-d", "-W"] + files, capture_output=True, text=True).stdout
    needed = {}
    current = files[0] if len(files) == 1 else None
    for line in out.splitlines():
        if line.startswith("File: "):
            current = line[len("File: "):].strip()
        match = re.search(r"\(NEEDED\)\s+Shared library: \[(.+)\]", line)
        if match and current is not None:
            needed.setdefault(current, []).append(match.group(1))
    return needed


def loaded_libraries(programs):
    """The system libraries the programs load, directly or through each other, found as the
    dynamic loader finds them (its cache); the project's own libraries are not in it."""
    cache = {}
    ldconfig = subprocess.run(["ldconfig", "-p"], capture_output=True, text=True).stdout
    for match in re.finditer(r"^\s+(\S+) \(([^)]*)\) => (\S+)$", ldconfig, re.M):
        soname, kind, path = match.groups()
        if "x86-64" in kind or "64bit" in kind or soname not in cache:
            cache[soname] = path
    loaded = set()
    todo = list(programs)
    while todo:
        needed = needed_libraries(todo)
        todo = []
        for names in needed.values():
            for name in names:
                path = cache.get(name)
                if path and path not in loaded:
                    loaded.add(path)
                    todo.append(path)
    return loaded


def file_owners():
    """Path -> package from dpkg's file lists."""
    owners = {}
    for listing in glob.glob("/var/lib/dpkg/info/*.list"):
        package = os.path.basename(listing)[:-len(".list")].split(":")[0]
        with open(listing, errors="replace") as f:
            for line in f:
                owners.setdefault(line.rstrip("\n"), package)
    return owners


def candidates(path):
    """The names dpkg may know a file by: as used, resolved, and across the merged /usr."""
    names = [path, os.path.realpath(path)]
    for name in list(names):
        for a, b in (("/usr/lib/", "/lib/"), ("/usr/bin/", "/bin/"), ("/usr/sbin/", "/sbin/")):
            if name.startswith(a):
                names.append(b + name[len(a):])
            elif name.startswith(b):
                names.append(a + name[len(b):])
    return names


def installed_packages():
    """Installed package -> (provided names, dependency groups of Pre-Depends and Depends)."""
    out = subprocess.run(
        ["dpkg-query", "-W", "-f=${Package}\t${db:Status-Abbrev}\t${Provides}\t"
         "${Pre-Depends}\t${Depends}\n"], capture_output=True, text=True, check=True).stdout
    packages = {}
    for line in out.splitlines():
        name, status, provides, pre_depends, depends = (line.split("\t") + [""] * 5)[:5]
        if not status.startswith("ii"):
            continue
        groups = []
        for field in (pre_depends, depends):
            for group in filter(None, (g.strip() for g in field.split(","))):
                groups.append([bare_name(alt) for alt in group.split("|")])
        provided = [bare_name(p) for p in provides.split(",") if p.strip()]
        packages[name] = (provided, groups)
    return packages


def bare_name(relation):
    """"libc6:any (>= 2.34)" -> "libc6"."""
    return relation.strip().split(" ")[0].split(":")[0]


def closure(roots, packages):
    providers = {}
    for name, (provided, _) in packages.items():
        for virtual in provided:
            providers.setdefault(virtual, []).append(name)

    def resolve(name):
        if name in packages:
            return [name]
        return sorted(providers.get(name, []))

    pulled = set()
    todo = list(roots)
    while todo:
        name = todo.pop()
        if name in pulled:
            continue
        pulled.add(name)
        for group in packages[name][1]:
            # Of a choice, the first alternative that is installed is the one counted.
            for alternative in group:
                chosen = resolve(alternative)
                if chosen:
                    todo.extend(chosen)
                    break
    return pulled


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    if shutil.which("dpkg-query") is None:
        print("no dpkg: the package check applies to Debian systems only")
        return 77
    list_file, build_dirs = sys.argv[1], sys.argv[2:]
    source_dir = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    outside = [os.path.abspath(d) for d in build_dirs] + [source_dir]
    packages = installed_packages()
    listed = read_package_list(list_file)
    failures = []
    missing = [name for name in listed if name not in packages]
    for name in missing:
        failures.append(f"{name}: listed in {list_file} but not installed (run the set-up)")
    pulled = closure([name for name in listed if name in packages], packages)

    owners = file_owners()
    uncovered = {}
    files = set()
    for build_dir in build_dirs:
        files |= used_files(build_dir, outside)
    for path in sorted(files):
        owner = next((owners[c] for c in candidates(path) if c in owners), None)
        if owner is None:
            failures.append(f"{path}: used by the build but installed by no package")
        elif owner not in pulled:
            uncovered.setdefault(owner, []).append(path)
    for package, paths in sorted(uncovered.items()):
        more = f" and {len(paths) - 1} more" if len(paths) > 1 else ""
        failures.append(f"{package}: not pulled in by {list_file} through Depends/Pre-Depends, "
                        f"but the build used {paths[0]}{more}")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(files)} system files used, {len(pulled)} packages pulled in by "
          f"{len(listed)} listed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
