#!/usr/bin/python3
"""Reference figures, no bar: PyVISA (pyvisa-py backend) with numpy on the loopback reads of bench/LoopbackBench.cpp.

A peer process serves the same kind of replies over loopback TCP: an 8 MB definite block of big-endian doubles and
a list of 100 000 readings as text. Given the path of the dorvex_sim program, it also times 10 000 readings
("READ?" and its reply as a float) against the simulator, as the reading pairs of bench/ make them. Prints the
median time of each over the repetitions, with the range.

usage: bench_pyvisa.py [repetitions [dorvex_sim]]
"""
import multiprocessing
import socket
import subprocess
import statistics
import sys
import time

import numpy
import pyvisa

BLOCK_DOUBLES = 1_000_000
LIST_LENGTH = 100_000
READINGS = 10_000


def replies():
    rng = numpy.random.default_rng(7)
    block_values = rng.uniform(1e-6, 1e6, BLOCK_DOUBLES) * rng.choice([-1.0, 1.0], BLOCK_DOUBLES)
    payload = block_values.astype(">f8").tobytes()
    length = str(len(payload)).encode()
    block = b"#" + str(len(length)).encode() + length + payload + b"\n"
    list_values = block_values[:LIST_LENGTH]
    text = ",".join("%+.12E" % v for v in list_values).encode() + b"\r\n"
    return {b"B": block, b"L": text}, block_values, list_values


def serve(listener):
    answers, _, _ = replies()
    while True:
        conn, _ = listener.accept()
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        line = b""
        while True:
            data = conn.recv(256)
            if not data:
                break
            line += data
            while b"\n" in line:
                command, line = line.split(b"\n", 1)
                if command[:1] in answers:
                    conn.sendall(answers[command[:1]])
        conn.close()


def timed(action, repetitions):
    times = []
    for _ in range(repetitions):
        start = time.perf_counter()
        action()
        times.append(time.perf_counter() - start)
    return statistics.median(times), min(times), max(times)


def main():
    repetitions = int(sys.argv[1]) if len(sys.argv) > 1 else 15
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    peer = multiprocessing.Process(target=serve, args=(listener,), daemon=True)
    peer.start()
    _, block_values, list_values = replies()
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % listener.getsockname()[1])
    inst.read_termination = "\n"
    inst.write_termination = "\n"
    inst.timeout = 10000
    inst.chunk_size = 1 << 20

    def block():
        return inst.query_binary_values("BLOCK?", datatype="d", is_big_endian=True, container=numpy.array)

    def text_list():
        return inst.query_ascii_values("LIST?", container=numpy.array)

    if not numpy.array_equal(block(), block_values) or not numpy.allclose(text_list(), list_values, rtol=1e-12):
        print("pyvisa: the reads differ from the peer's values")
        return 1
    for name, action in (("8 MB block of doubles", block), ("list of 100000 doubles", text_list)):
        median, low, high = timed(action, repetitions)
        print("pyvisa %-24s median %8.2f ms  (range %.2f-%.2f ms, %d repetitions)"
              % (name, median * 1e3, low * 1e3, high * 1e3, repetitions))
    inst.close()
    peer.terminate()
    if len(sys.argv) > 2:
        readings(rm, sys.argv[2], repetitions)
    return 0


def readings(rm, simulator, repetitions):
    sim = subprocess.Popen([simulator], stdout=subprocess.PIPE, text=True)
    try:
        # "dorvex_sim: <model> listening on 127.0.0.1 port <n>, resource <resource>"
        resource = sim.stdout.readline().rsplit("resource ", 1)[-1].strip()
        inst = rm.open_resource(resource)
        inst.read_termination = "\n"
        inst.write_termination = "\n"
        inst.timeout = 10000

        def read_many():
            for _ in range(READINGS):
                float(inst.query("READ?"))

        median, low, high = timed(read_many, repetitions)
        print("pyvisa %-24s median %8.2f ms  (range %.2f-%.2f ms, %d repetitions)"
              % ("10000 READ? readings", median * 1e3, low * 1e3, high * 1e3, repetitions))
        inst.close()
    finally:
        sim.terminate()
        sim.wait()


if __name__ == "__main__":
    sys.exit(main())
