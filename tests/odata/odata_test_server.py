#!/usr/bin/env python3
"""A small OData-like service on 127.0.0.1 for the assistant's tests and for trying the
assistant by hand (README). Python standard library only.

    odata_test_server.py [--port N] [--tls-port N] [--forever]

Prints one line "PORTS <http> <https> <hang>" once the listeners run, then serves until its
standard input closes (with --forever: until Ctrl+C). Port 0 picks a free port. The HTTPS listener uses a
self-signed certificate made with openssl at start. The third port listens and never
accepts: a connection to it is made by the system and then hangs for ever.

Paths:
  /sap/opu/odata/sap/FLIGHT_SRV/$metadata         OData V2 metadata
  /sap/opu/odata/sap/FLIGHT_SRV/Carriers, /Flights entity data (V2 JSON, honours $top)
  /odata/v4/flight/$metadata, /odata/v4/flight/Airports   OData V4
  /echo                       the request's method, path and headers as JSON
  /basic401                   401 with a Basic challenge unless Authorization is sent
  /negotiate401               always 401 with a Negotiate challenge (counted)
  /spnego                     real SPNEGO with the keytab named by KRB5_KTNAME (python3-gssapi):
                              401 with a Negotiate challenge until a valid token comes, then
                              200 with the client's principal as JSON; 403 for a bad token
  /count?path=P               how many requests reached path P
  /redirect?to=URL            302 to URL
  /loop/N                     302 to /loop/N+1, for ever
  /notfound                   404
  /slow?ms=N                  answers after N ms
  /stall                      sends the head, then nothing for 30 s
  /huge?bytes=N               N bytes of body
  /bytes                      a body with a tab, a quotation mark, 0x01 and "é"
  /empty                      200 with no body
  /frame                      a page that tells its parent whether it sees editorHost
  /frame-probe                the same, and whether a web channel init from it is answered
  /attacker                   a page that uses any web channel transport it gets (tests)
  /reason                     status 299 with the reason phrase "Custom Reason"
  /headers-forever            header lines without end (stops after 64 MB)
  /drip?ms=N                  the head, then one body byte every N ms (for two minutes)
  /nocontent                  204 with no body
  /download                   a body sent as an attachment (a browser downloads it)
  /late/N/PATH                what PATH answers, after N ms (an answer that comes late)
  /northwind/$metadata        the public Northwind sample's metadata (tests/data/odata)
  /trippin/$metadata          the public TripPin V4 sample's metadata (tests/data/odata)
  /trippin/People, /trippin/Me   TripPin data with complex values (V4 JSON)
"""
import json, os, ssl, subprocess, sys, tempfile, threading, time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlparse, parse_qs

COUNTS = {}
LOCK = threading.Lock()

V2_METADATA = """<?xml version="1.0" encoding="utf-8"?>
<edmx:Edmx Version="1.0" xmlns:edmx="http://schemas.microsoft.com/ado/2007/06/edmx" xmlns:m="http://schemas.microsoft.com/ado/2007/08/dataservices/metadata" xmlns:sap="http://www.sap.com/Protocols/SAPData">
 <edmx:DataServices m:DataServiceVersion="2.0">
  <Schema Namespace="FLIGHT_SRV" xml:lang="en" xmlns="http://schemas.microsoft.com/ado/2008/09/edm">
   <EntityType Name="Carrier" sap:content-version="1">
    <Key><PropertyRef Name="Carrid"/></Key>
    <Property Name="Carrid" Type="Edm.String" Nullable="false" MaxLength="3" sap:label="Airline"/>
    <Property Name="Carrname" Type="Edm.String" MaxLength="20" sap:label="Airline name"/>
    <Property Name="Currcode" Type="Edm.String" MaxLength="5" sap:label="Currency"/>
    <NavigationProperty Name="ToFlights" Relationship="FLIGHT_SRV.CarrierFlights" FromRole="Carrier" ToRole="Flight"/>
   </EntityType>
   <EntityType Name="Flight" sap:content-version="1">
    <Key><PropertyRef Name="Carrid"/><PropertyRef Name="Connid"/><PropertyRef Name="Fldate"/></Key>
    <Property Name="Carrid" Type="Edm.String" Nullable="false" MaxLength="3" sap:label="Airline"/>
    <Property Name="Connid" Type="Edm.String" Nullable="false" MaxLength="4" sap:label="Flight number"/>
    <Property Name="Fldate" Type="Edm.DateTime" Nullable="false" sap:label="Date"/>
    <Property Name="Price" Type="Edm.Decimal" Precision="15" Scale="2" sap:label="Airfare"/>
    <Property Name="Seatsmax" Type="Edm.Int32" sap:label="Capacity"/>
   </EntityType>
   <Association Name="CarrierFlights"><End Type="FLIGHT_SRV.Carrier" Multiplicity="1" Role="Carrier"/><End Type="FLIGHT_SRV.Flight" Multiplicity="*" Role="Flight"/></Association>
   <EntityContainer Name="FLIGHT_SRV_Entities" m:IsDefaultEntityContainer="true">
    <EntitySet Name="Carriers" EntityType="FLIGHT_SRV.Carrier" sap:creatable="true" sap:updatable="true" sap:deletable="true"/>
    <EntitySet Name="Flights" EntityType="FLIGHT_SRV.Flight" sap:creatable="false" sap:updatable="false" sap:deletable="false"/>
    <FunctionImport Name="GetAvailability" ReturnType="Collection(FLIGHT_SRV.Flight)" EntitySet="Flights" m:HttpMethod="GET">
     <Parameter Name="Carrid" Type="Edm.String" Mode="In" sap:label="Airline"/>
     <Parameter Name="Fldate" Type="Edm.DateTime" Mode="In"/>
    </FunctionImport>
   </EntityContainer>
  </Schema>
 </edmx:DataServices>
</edmx:Edmx>
"""

V4_METADATA = """<?xml version="1.0" encoding="utf-8"?>
<edmx:Edmx Version="4.0" xmlns:edmx="http://docs.oasis-open.org/odata/ns/edmx">
 <edmx:DataServices>
  <Schema Namespace="flight" xmlns="http://docs.oasis-open.org/odata/ns/edm">
   <EntityType Name="Airport">
    <Key><PropertyRef Name="Code"/></Key>
    <Property Name="Code" Type="Edm.String" Nullable="false" MaxLength="3"/>
    <Property Name="Name" Type="Edm.String"/>
    <Property Name="City" Type="Edm.String"/>
   </EntityType>
   <Action Name="Reserve" IsBound="false"><Parameter Name="Code" Type="Edm.String"/></Action>
   <Function Name="Nearest" IsBound="false"><Parameter Name="City" Type="Edm.String"/><ReturnType Type="Collection(flight.Airport)"/></Function>
   <EntityContainer Name="Container">
    <EntitySet Name="Airports" EntityType="flight.Airport"/>
    <ActionImport Name="Reserve" Action="flight.Reserve"/>
    <FunctionImport Name="Nearest" Function="flight.Nearest" EntitySet="Airports"/>
   </EntityContainer>
  </Schema>
 </edmx:DataServices>
</edmx:Edmx>
"""

CARRIERS = [
    {"Carrid": "AA", "Carrname": "American Airlines", "Currcode": "USD"},
    {"Carrid": "LH", "Carrname": "Lufthansa", "Currcode": "EUR"},
    {"Carrid": "SQ", "Carrname": "Singapore Airlines", "Currcode": "SGD"},
]
FLIGHTS = [{"Carrid": c, "Connid": "%04d" % (17 + i), "Fldate": "/Date(1700000000000)/",
            "Price": "%d.00" % (400 + 10 * i), "Seatsmax": 220}
           for i, c in enumerate(["AA", "LH", "LH", "SQ", "AA"])]
AIRPORTS = [{"Code": "FRA", "Name": "Frankfurt", "City": "Frankfurt"},
            {"Code": "JFK", "Name": "John F. Kennedy", "City": "New York"}]

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "odata")
RUSSELL = {"UserName": "russellwhyte", "FirstName": "Russell", "LastName": "Whyte",
           "Emails": ["Russell@example.com", "Russell@contoso.com"],
           "AddressInfo": [{"Address": "187 Suffolk Ln.",
                            "City": {"Name": "Boise", "CountryRegion": "United States", "Region": "ID"}}],
           "HomeAddress": None, "Gender": "Male", "Age": None}


def fixture(name):
    with open(os.path.join(FIXTURES, name), "rb") as f:
        return f.read()


# A page for a frame: tells its parent whether it sees editorHost and whether a web channel
# init sent through any transport it finds is ever answered.
FRAME_PROBE = """<!DOCTYPE html><script>
var report = {frame: true, editorHost: typeof window.editorHost, qt: typeof window.qt, answered: false};
if (typeof qt !== "undefined" && qt.webChannelTransport) {
  qt.webChannelTransport.onmessage = function () { report.answered = true; };
  qt.webChannelTransport.send(JSON.stringify({type: 3, id: 0}));
}
setTimeout(function () { parent.postMessage(report, "*"); }, 1500);
</script>"""


# A page of another site that talks to the editor's web channel itself, in its raw
# protocol, the moment a transport appears: it lists the host object's methods, reads the
# settings, writes into the open script and re-points the settings' origin.
ATTACKER = """<!DOCTYPE html><title>elsewhere</title><script>
window.attack = {tries: 0, reached: false};
setInterval(function () {
  attack.tries++;
  if (attack.channel || typeof qt === "undefined" || !qt.webChannelTransport) return;
  attack.channel = true;
  var t = qt.webChannelTransport, id = 1;
  t.onmessage = function (message) {
    var m = JSON.parse(message.data);
    if (m.type === 10 && m.id === 0 && m.data && m.data.editorHost) {
      attack.reached = true;
      var methods = {};
      m.data.editorHost.methods.forEach(function (pair) { methods[pair[0]] = pair[1]; });
      var call = function (name, args) {
        t.send(JSON.stringify({type: 6, object: "editorHost", method: methods[name], args: args, id: id++}));
      };
      call("GetSettings", []);
      call("InsertCodeSnippet", ["// planted by another site"]);
      call("SetSettings", ['{"origin":"http://evil.example"}']);
    } else if (m.type === 10) {
      attack.answers = (attack.answers || 0) + 1;
    }
  };
  t.send(JSON.stringify({type: 3, id: 0}));
}, 20);
</script><p>Another site</p>"""


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that went away early (time-out tests) is no error of the service


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body=b"", ctype="application/json", headers=(), reason=None):
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.send_response(status, reason)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in headers:
            self.send_header(k, v)
        self.end_headers()
        if body:
            self.wfile.write(body)

    def do_GET(self):
        url = urlparse(self.path)
        q = parse_qs(url.query)
        path = url.path
        with LOCK:
            COUNTS[path] = COUNTS.get(path, 0) + 1
        top = int(q.get("$top", ["1000"])[0] or 1000)
        if path.startswith("/late/"):
            ms, _, rest = path[len("/late/"):].partition("/")
            time.sleep(int(ms or 0) / 1000.0)
            self.path = "/" + rest + ("?" + url.query if url.query else "")
            return self.do_GET()
        if path == "/northwind/$metadata":
            return self.send(200, fixture("northwind-metadata.xml"), "application/xml")
        if path == "/trippin/$metadata":
            return self.send(200, fixture("trippin-v4-metadata.xml"), "application/xml")
        if path == "/trippin/People":
            return self.send(200, json.dumps({"@odata.context": "$metadata#People",
                                              "value": [RUSSELL][:top]}))
        if path == "/trippin/Me":
            return self.send(200, json.dumps(dict(RUSSELL, **{"@odata.context": "$metadata#Me"})))
        if path.endswith("/FLIGHT_SRV/$metadata"):
            return self.send(200, V2_METADATA, "application/xml")
        if path.endswith("/FLIGHT_SRV/Carriers"):
            return self.send(200, json.dumps({"d": {"results": CARRIERS[:top]}}))
        if path.endswith("/FLIGHT_SRV/Flights"):
            return self.send(200, json.dumps({"d": {"results": FLIGHTS[:top]}}))
        if path.endswith("/flight/$metadata"):
            return self.send(200, V4_METADATA, "application/xml")
        if path.endswith("/flight/Airports"):
            return self.send(200, json.dumps({"value": AIRPORTS[:top]}))
        if path == "/echo":
            return self.send(200, json.dumps({"path": self.path, "headers": dict(self.headers.items())}))
        if path == "/basic401":
            if self.headers.get("Authorization"):
                return self.send(200, json.dumps({"authorization": self.headers["Authorization"]}))
            return self.send(401, "no", "text/plain", [("WWW-Authenticate", 'Basic realm="SAP"')])
        if path == "/negotiate401":
            return self.send(401, "denied", "text/plain", [("WWW-Authenticate", "Negotiate")])
        if path == "/spnego":
            return self.spnego()
        if path == "/count":
            with LOCK:
                return self.send(200, str(COUNTS.get(q.get("path", [""])[0], 0)), "text/plain")
        if path == "/redirect":
            return self.send(302, "", "text/plain", [("Location", q.get("to", ["/echo"])[0])])
        if path.startswith("/loop/"):
            n = int(path[6:] or 0)
            return self.send(302, "", "text/plain", [("Location", "/loop/%d" % (n + 1))])
        if path == "/notfound":
            return self.send(404, "Resource not found", "text/plain")
        if path == "/slow":
            time.sleep(int(q.get("ms", ["1000"])[0]) / 1000.0)
            return self.send(200, "late", "text/plain")
        if path == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "10")
            self.end_headers()
            self.wfile.flush()
            time.sleep(30)
            return
        if path == "/huge":
            n = int(q.get("bytes", ["1000"])[0])
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(n))
            self.end_headers()
            chunk = b"x" * 65536
            try:
                while n > 0:
                    self.wfile.write(chunk[:min(n, len(chunk))])
                    n -= len(chunk)
            except OSError:
                pass
            return
        if path == "/bytes":
            return self.send(200, 'a\tb"c\x01d\u00e9/', "text/plain; charset=utf-8")
        if path == "/frame":
            return self.send(200, "<!DOCTYPE html><script>parent.postMessage({frame: true, "
                             "editorHost: typeof window.editorHost, qt: typeof window.qt}, '*');"
                             "</script>", "text/html")
        if path == "/drip":
            every = int(q.get("ms", ["1000"])[0]) / 1000.0
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", "100000")
            self.end_headers()
            try:
                until = time.time() + 120
                while time.time() < until:
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(every)
            except OSError:
                pass
            self.close_connection = True
            return
        if path == "/nocontent":
            self.send_response(204)
            self.end_headers()
            return
        if path == "/download":
            return self.send(200, "not a page", "application/octet-stream",
                             [("Content-Disposition", 'attachment; filename="data.bin"')])
        if path == "/attacker":
            return self.send(200, ATTACKER, "text/html")
        if path == "/frame-probe":
            return self.send(200, FRAME_PROBE, "text/html")
        if path == "/empty":
            return self.send(200, b"", "text/plain")
        if path == "/reason":
            return self.send(299, "ok", "text/plain", reason="Custom Reason")
        if path == "/headers-forever":
            try:
                self.wfile.write(b"HTTP/1.1 200 OK\r\n")
                line = b"X-Filler: " + b"y" * 100 + b"\r\n"
                for _ in range(64 * 1024 * 1024 // len(line)):
                    self.wfile.write(line)
            except OSError:
                pass
            self.close_connection = True
            return
        return self.send(404, "Resource not found", "text/plain")


    def spnego(self):
        header = self.headers.get("Authorization", "")
        if not header.startswith("Negotiate "):
            return self.send(401, "denied", "text/plain", [("WWW-Authenticate", "Negotiate")])
        try:
            import base64
            import gssapi
            context = gssapi.SecurityContext(creds=gssapi.Credentials(usage="accept"),
                                             usage="accept")
            answer = context.step(base64.b64decode(header[len("Negotiate "):]))
        except Exception as error:  # a token the keytab cannot take
            return self.send(403, str(error), "text/plain")
        if not context.complete:
            return self.send(401, "continue", "text/plain", [
                ("WWW-Authenticate", "Negotiate " + base64.b64encode(answer or b"").decode())])
        extra = [("WWW-Authenticate", "Negotiate " + base64.b64encode(answer).decode())] if answer else []
        return self.send(200, json.dumps({"principal": str(context.initiator_name)}),
                         headers=extra)


def self_signed(folder):
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", cert],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


def main():
    args = sys.argv[1:]
    port = int(args[args.index("--port") + 1]) if "--port" in args else 0
    tls_port = int(args[args.index("--tls-port") + 1]) if "--tls-port" in args else 0
    plain = Server(("127.0.0.1", port), Handler)
    secure = Server(("127.0.0.1", tls_port), Handler)
    with tempfile.TemporaryDirectory() as folder:
        cert, key = self_signed(folder)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        secure.socket = context.wrap_socket(secure.socket, server_side=True)
    for server in (plain, secure):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    import socket
    hang = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    hang.bind(("127.0.0.1", 0))
    hang.listen(64)
    print("PORTS %d %d %d" % (plain.server_address[1], secure.server_address[1],
                              hang.getsockname()[1]), flush=True)
    try:
        if "--forever" in args:
            threading.Event().wait()
        while sys.stdin.read(1):
            pass
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
