# The highly available stack on loopback (tools/cluster/): etcd, two
# PostgreSQL nodes under Patroni, HAProxy, two service instances and the demo
# token authority. `make cluster` stays in the foreground with the desk's
# address on 127.0.0.1:$(PORT); Ctrl+C or `make cluster-stop` ends it all.
# `make run CLUSTER=1` opens the desk against it.

.PHONY: cluster cluster-stop
cluster: build
	@ZUVO_CLUSTER_PORT=$(PORT) ZUVO_AUTH_PORT=$(AUTH_PORT) tools/cluster/cluster.sh up

cluster-stop:
	@tools/cluster/cluster.sh down

# The stack under faults: a failover under a stream of payments, a rolling
# restart of the instances under reads and payments, Prometheus scraping them.
# Starts and stops its own cluster in a temporary folder, on free ports.
.PHONY: cluster-test
cluster-test:
	@/usr/bin/python3 tools/cluster/tests/cluster_test.py

TEST_STEPS += cluster-test
