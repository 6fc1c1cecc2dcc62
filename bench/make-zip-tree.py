import os, random, sys
root = sys.argv[1]; total_mb = int(sys.argv[2])
rnd = random.Random(7)
words = [("w%x" % i) for i in range(4000)] + ["the","file","error","info","debug","path","value","size"]
def text(n):
    out=[]; size=0
    while size<n:
        line=" ".join(rnd.choice(words) for _ in range(rnd.randint(4,14)))+" %d\n" % rnd.randint(0,99999)
        out.append(line); size+=len(line)
    return "".join(out).encode()[:n]
tblock = text(8<<20)
written=0; i=0
while written < total_mb<<20:
    kind = i % 4
    d = os.path.join(root, "d%d" % (i % 24), "s%d" % (i % 5))
    os.makedirs(d, exist_ok=True)
    if i % 10 < 7:   size = rnd.randint(1<<10, 256<<10)   # many small files
    else:            size = rnd.randint(1<<20, 24<<20)    # some large ones
    path = os.path.join(d, "f%d.%s" % (i, ["txt","bin","log","dat"][kind]))
    with open(path,"wb") as f:
        if kind in (0,2):
            off = rnd.randint(0, len(tblock)-1); data = (tblock[off:]+tblock)[:size]
            f.write(data if size <= len(tblock) else (tblock*(size//len(tblock)+1))[:size])
        elif kind == 1:
            f.write(os.urandom(size))
        else:
            b = bytes(rnd.choice(b"ACGT0123") for _ in range(min(size, 64<<10)))
            f.write((b + os.urandom(size//4))[:size] if size>len(b) else b[:size])
    written += size; i += 1
print(i, "files", written>>20, "MiB")
