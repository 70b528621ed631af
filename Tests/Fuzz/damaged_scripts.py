#!/usr/bin/env python3
"""Damaged copies of the Training world's script files, each played headless.

    damaged_scripts.py GAME LAUNCHER SAMPLEDATA OUTDIR [COPIES] [SECONDS] [JOBS]

Reads SAMPLEDATA/Varek.BF (one copy of the folder per run, the bigfile patched),
finds the Training scripts' model, variables and instance files (keys from
0x0E030000, model at key, variables at key + 1, instance at key + 2, or a shared
model's variables at key) and makes COPIES damaged copies, spread over four
kinds: random bytes in a variables, model or instance file, and a variables
file whose key word is pointed at another file. Each runs SECONDS seconds on
VAREK_START_LIST=Training; a run is "refused" when the game stops with a
message (a non-zero exit code and no sanitizer report), "crashed" on a
sanitizer report or a signal, "leaked" on a leak report at exit, "clean"
otherwise. Prints the counts and writes
each run's output under OUTDIR.
"""
import os, random, shutil, struct, subprocess, sys
from concurrent.futures import ThreadPoolExecutor


def read_fat(big):
    fats = struct.unpack_from('<I', big, 36)[0]
    entries = {}
    at = 44
    for _ in range(fats):
        count, _, table, nxt = struct.unpack_from('<IIII', big, at)
        for e in range(count):
            pos, key = struct.unpack_from('<II', big, table + 8 * e)
            if key != 0xFFFFFFFF and pos != 0xFFFFFFFF:
                length = struct.unpack_from('<I', big, pos)[0] & 0x7FFFFFFF
                entries[key] = (pos + 4, length)
        at = nxt if nxt != 0xFFFFFFFF else at + 24
    return entries


def script_files(big, entries):
    models, vars_, instances = [], [], []
    for key, (pos, length) in sorted(entries.items()):
        if not 0x0E030000 <= key < 0x0E040000:
            continue
        data = big[pos:pos + length]
        if length and length % 8 == 0 and all(data[r + 4:r + 8].lower() in (b'.ova', b'.ofc', b'.ttt')
                                              for r in range(0, length, 8)):
            models.append(key)
            for r in range(0, length, 8):
                if data[r + 4:r + 8].lower() == b'.ova':
                    vars_.append(struct.unpack_from('<I', data, r)[0])
        elif length == 8:
            instances.append(key)
            own = struct.unpack_from('<I', data, 4)[0]
            if own in entries:
                vars_.append(own)
    return models, sorted(set(k for k in vars_ if k in entries)), instances


def damage(big, entries, kind, key, rng, keys):
    pos, length = entries[key]
    if kind == 'pointer':
        # A word holding a key of the bigfile pointed at another key.
        words = [o for o in range(0, length - 3, 4) if struct.unpack_from('<I', big, pos + o)[0] in entries]
        if words:
            struct.pack_into('<I', big, pos + rng.choice(words), rng.choice(keys))
            return
    for _ in range(rng.randint(1, 4)):
        if length:
            big[pos + rng.randrange(length)] = rng.randrange(256)


def run(args):
    game, launcher, sample, folder, seconds = args
    env = dict(os.environ, VAREK_START_LIST='Training', VAREK_RUN_SECONDS=str(seconds),
               SDL_AUDIODRIVER='dummy', SDL_VIDEODRIVER='offscreen', VAREK_MSGBOX_ANSWER='ok',
               # The GL driver's own leaks at exit are not the game's.
               ASAN_OPTIONS=os.environ.get('ASAN_OPTIONS', 'detect_leaks=0'),
               # Launchers of other runs are not this one's.
               VAREK_WIN32_OBJECTS=os.path.join(folder, 'objects'))
    try:
        p = subprocess.run([launcher, os.path.join(folder, 'Varek')], cwd=folder, env=env, capture_output=True,
                           text=True, errors='replace', timeout=seconds * 10 + 240)
        out, code = p.stdout + p.stderr, p.returncode
    except subprocess.TimeoutExpired as e:
        out, code = str(e.stdout or '') + str(e.stderr or ''), 'timeout'
    with open(os.path.join(folder, 'run.txt'), 'w') as f:
        f.write(f'exit {code}\n{out}')
    return classify(out, code)


def classify(out, code):
    # A sanitizer stop, a signal (the launcher tells it) or a hang; a leak
    # report at exit apart; the loader's or the engine's fatal box is a refusal.
    if 'ERROR: AddressSanitizer' in out or 'runtime error' in out or 'signal' in out or code == 'timeout':
        return 'crashed'
    if 'LeakSanitizer' in out:
        return 'leaked'
    return 'refused' if code != 0 else 'clean'


def main():
    game, launcher, sample, outdir = sys.argv[1:5]
    copies = int(sys.argv[5]) if len(sys.argv) > 5 else 20
    seconds = int(sys.argv[6]) if len(sys.argv) > 6 else 8
    jobs = int(sys.argv[7]) if len(sys.argv) > 7 else 3
    base = bytearray(open(os.path.join(sample, 'Varek.BF'), 'rb').read())
    entries = read_fat(base)
    models, vars_, instances = script_files(base, entries)
    print(f'{len(models)} models, {len(vars_)} variables files, {len(instances)} instances')
    rng = random.Random(129)
    keys = sorted(entries)
    plans = []
    kinds = [('vars', vars_), ('model', models), ('instance', instances), ('pointer', vars_)]
    for n in range(copies):
        kind, pool = kinds[n % len(kinds)]
        big = bytearray(base)
        key = rng.choice(pool)
        damage(big, entries, kind, key, rng, keys)
        folder = os.path.join(outdir, f'{n:03d}-{kind}-{key:08X}')
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for name in os.listdir(sample):
            # What a run writes stays its own.
            if name not in ('Varek.BF', 'Varek', 'objects', 'Profiles', 'KVT.LOG', 'run.txt'):
                os.symlink(os.path.join(os.path.abspath(sample), name), os.path.join(folder, name))
        open(os.path.join(folder, 'Varek.BF'), 'wb').write(big)
        try:
            os.link(game, os.path.join(folder, 'Varek'))
        except OSError:
            shutil.copy(game, os.path.join(folder, 'Varek'))
        plans.append((kind, (game, launcher, sample, folder, seconds)))
    with ThreadPoolExecutor(jobs) as pool:
        results = list(pool.map(run, [p[1] for p in plans]))
    counts = {}
    for (kind, _), r in zip(plans, results):
        counts.setdefault(kind, {}).setdefault(r, 0)
        counts[kind][r] += 1
    for kind, c in counts.items():
        print(kind, c)
    total = {r: results.count(r) for r in ('refused', 'clean', 'leaked', 'crashed')}
    print('total', total)


if __name__ == '__main__':
    main()
